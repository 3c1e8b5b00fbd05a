target_sources(tactilo_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Camera.cpp)
target_sources(tactilo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../platform/ClientDC.cpp)
