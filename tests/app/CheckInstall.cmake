# Installs the build into a fresh prefix and checks that a desktop finds the viewer there.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${out}${err}")
endif()

set(program "${PREFIX}/bin/tactilo")
set(desktop "${PREFIX}/share/applications/tactilo.desktop")
foreach(path "${program}" "${desktop}"
        "${PREFIX}/share/icons/hicolor/16x16/apps/tactilo.png"
        "${PREFIX}/share/icons/hicolor/32x32/apps/tactilo.png")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# The icons are the sizes their folders say: width and height from the PNG header.
foreach(size 16 32)
  file(READ "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/tactilo.png" header
    LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT width EQUAL size OR NOT height EQUAL size)
    message(FATAL_ERROR "the ${size}x${size} icon is ${width}x${height}")
  endif()
endforeach()

# The entry starts the installed program by name and shows the installed icon.
file(STRINGS "${desktop}" lines)
foreach(expected "Type=Application" "Name=Tactilo" "Exec=tactilo %f" "Icon=tactilo")
  list(FIND lines "${expected}" found)
  if(found LESS 0)
    message(FATAL_ERROR "${desktop} lacks ${expected}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate (desktop-file-utils) is missing: run scripts/setup.sh")
endif()
execute_process(COMMAND "${VALIDATE}" "${desktop}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "${desktop} is not a valid desktop entry: ${out}${err}")
endif()

execute_process(COMMAND "${program}" --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^tactilo ")
  message(FATAL_ERROR "the installed program does not run: ${rc} ${out}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
