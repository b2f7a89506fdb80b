# The layers of the tree and the one rule between them: a source file may
# include headers of its own layer and of the layers below it, never one
# above, and every include names its folder from the repository root
# ("frame/module.h"). A bare name ("owner.h") would be found beside the file
# whatever its layer, and ".." climbs into any folder, so both are refused
# outright; angle brackets are held to the same rule for the project's own
# folders.
#
# Checks the whole tree:
#   cmake -DSOURCE_DIR=ROOT -P cmake/layers.cmake
# Checks one text as if it stood at PROBE_AS (for the tests of this rule):
#   cmake -DSOURCE_DIR=ROOT -DPROBE_AS=frame/x.cpp "-DPROBE_TEXT=#include ..." -P ...
# Prints each refusal, then fails; prints "layers hold" when none.
cmake_minimum_required(VERSION 3.25)

# From the bottom up: each layer and what it may include besides itself.
# "modules/*" is every module folder; a module sees itself, not the others.
set(QZ_LAYERS platform errors state qzlib frame modules/* qzview description clientfiles qzmain qzserve tests)
set(QZ_BELOW_platform "")
set(QZ_BELOW_errors platform)
set(QZ_BELOW_state errors platform)
set(QZ_BELOW_qzlib state errors platform)
set(QZ_BELOW_frame qzlib state errors platform)
set(QZ_BELOW_module frame qzlib state errors platform)
# The files directly under modules/ (the registry of modules) see every
# module folder and what the modules see.
set(QZ_BELOW_modules frame qzlib state errors platform)
set(QZ_BELOW_qzview frame qzlib state errors platform)
set(QZ_BELOW_description modules frame qzlib state errors platform)
set(QZ_BELOW_clientfiles description modules frame qzlib state errors platform)
# QZMAIN and QZSERVE are two programs side by side: neither includes the
# other; what both need is in the layers below them.
set(QZ_BELOW_qzmain clientfiles description modules qzview frame qzlib state errors platform)
set(QZ_BELOW_qzserve clientfiles description modules qzview frame qzlib state errors platform)
set(QZ_BELOW_tests qzserve qzmain clientfiles description modules qzview frame qzlib state errors platform)
set(QZ_PROJECT_FOLDERS platform errors state qzlib frame modules qzview description clientfiles qzmain qzserve tests)

# The layer a path (from the root) belongs to: "modules/form2210" for a
# module's file, else its first folder; "" outside every layer.
function(qz_layer_of path out)
  string(REGEX MATCH "^[^/]+" first "${path}")
  if(first STREQUAL "modules")
    string(REGEX MATCH "^modules/[^/]+" layer "${path}")
    if(layer STREQUAL path)  # a file directly under modules/
      set(layer modules)
    endif()
  elseif(first IN_LIST QZ_PROJECT_FOLDERS)
    set(layer ${first})
  else()
    set(layer "")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# Appends to REFUSALS each include of `text` that a file at `path` may not
# make.
function(qz_check_text path text)
  qz_layer_of("${path}" layer)
  if(layer MATCHES "^modules/")
    set(allowed ${layer} ${QZ_BELOW_module})
  else()
    set(allowed ${layer} ${QZ_BELOW_${layer}})
  endif()
  string(REGEX MATCHALL "#[ \t]*include[ \t]*[\"<][^\">]*[\">]" includes "${text}")
  set(refusals ${REFUSALS})
  foreach(directive IN LISTS includes)
    string(REGEX REPLACE "^#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]$" "\\1" quote "${directive}")
    string(REGEX REPLACE "^#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]$" "\\2" header "${directive}")
    string(REGEX MATCH "^[^/]+" first "${header}")
    if(quote STREQUAL "<" AND NOT first IN_LIST QZ_PROJECT_FOLDERS)
      continue()  # the system's and the libraries' headers
    endif()
    if(header MATCHES "(^|/)\\.\\.?(/|$)")
      list(APPEND refusals "${path}: \"${header}\" climbs with . or .., write it from the root")
    elseif(NOT header MATCHES "/")
      list(APPEND refusals "${path}: \"${header}\" names no folder, write it from the root")
    else()
      qz_layer_of("${header}" target)
      set(permitted FALSE)
      foreach(a IN LISTS allowed)
        if(target STREQUAL a OR (a STREQUAL "modules" AND target MATCHES "^modules(/|$)"))
          set(permitted TRUE)
        endif()
      endforeach()
      if(NOT permitted)
        list(APPEND refusals "${path}: \"${header}\" is in layer '${target}', above or beside '${layer}'")
      endif()
    endif()
  endforeach()
  set(REFUSALS ${refusals} PARENT_SCOPE)
endfunction()

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers.cmake: -DSOURCE_DIR is required")
endif()
set(REFUSALS "")
if(DEFINED PROBE_AS)
  qz_check_text("${PROBE_AS}" "${PROBE_TEXT}")
else()
  foreach(folder IN LISTS QZ_PROJECT_FOLDERS)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
         ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      file(READ ${SOURCE_DIR}/${file} text)
      qz_check_text("${file}" "${text}")
    endforeach()
  endforeach()
endif()
if(REFUSALS)
  foreach(refusal IN LISTS REFUSALS)
    message(NOTICE "${refusal}")  # unwrapped, one line each
  endforeach()
  message(FATAL_ERROR "an include crosses the layers")
endif()
message(STATUS "layers hold")
