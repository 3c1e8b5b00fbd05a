target_sources(tactilo_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Navigation.cpp)
