# Reads every #include of the sources under SOURCE_DIR and fails when a folder includes a
# folder above it or beside it, or when a folder of the toolkit-free core includes a header of QtGui,
# QtWidgets or QtPrintSupport (looked up in the Qt include folders given in QT_GUI_DIRS, separated by "|").
#
#   cmake -DSOURCE_DIR=src "-DQT_GUI_DIRS=dir1|dir2" -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

# From the bottom up; a folder may include itself and the folders before it. Folders
# joined by "|" stand side by side: each may include the folders before them, never
# one another (an export draws what printing draws, and never needs a printer).
set(layers platform res text metadata image settings shootinginfo label loader series cli draw "export|print" ui)
# The folders before this one form the core, which links without QtGui and QtWidgets.
set(first_toolkit_layer draw)

# The rank of a folder: the place of its entry in `layers`, -1 for a folder not there.
function(layer_rank folder out)
  set(rank 0)
  foreach(entry IN LISTS layers)
    string(REPLACE "|" ";" members "${entry}")
    if("${folder}" IN_LIST members)
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

layer_rank(${first_toolkit_layer} toolkit_rank)
string(REPLACE "|" ";" toolkit_dirs "${QT_GUI_DIRS}")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+/" folder "${source}")
  if(NOT folder)
    continue() # main.cpp sits on top and may use every layer
  endif()
  string(REPLACE "/" "" folder "${folder}")
  layer_rank(${folder} rank)
  if(rank EQUAL -1)
    message(NOTICE "layering: ${source}: folder ${folder} is not a known layer")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
    if(line MATCHES "#[ \t]*include[ \t]*\"")
      string(REGEX MATCH "^[^/]+" target "${header}")
      layer_rank(${target} target_rank)
      if(target_rank GREATER rank)
        message(NOTICE "layering: ${source}: includes ${header}, which lies in a layer above ${folder}")
        math(EXPR faults "${faults} + 1")
      elseif(target_rank EQUAL rank AND NOT target STREQUAL folder)
        message(NOTICE "layering: ${source}: includes ${header}, which lies in ${target}, beside ${folder}")
        math(EXPR faults "${faults} + 1")
      endif()
    elseif(rank LESS toolkit_rank AND header MATCHES "^Q")
      # <QImage> or <QtGui/QImage>: a header of a toolkit module, whatever the spelling.
      string(REGEX REPLACE "^(QtGui|QtWidgets|QtPrintSupport)/" "" bare "${header}")
      set(toolkit FALSE)
      if(NOT bare STREQUAL header)
        set(toolkit TRUE)
      endif()
      foreach(dir IN LISTS toolkit_dirs)
        if(EXISTS ${dir}/${bare})
          set(toolkit TRUE)
        endif()
      endforeach()
      if(toolkit)
        message(NOTICE "layering: ${source}: the toolkit-free layer ${folder} includes <${header}>")
        math(EXPR faults "${faults} + 1")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH sources count)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) break the layering")
endif()
message(STATUS "${count} files keep the layering")
