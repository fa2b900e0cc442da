# cmake -P script: writes the seed corpus of a fuzz target with the frame writer. SEEDS=decoder gives
# the image decoder's corpus (small whole frames of both data types), anything else the header readers'.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
if(SEEDS STREQUAL "decoder")
  set(seeds
    "v3_12bit|--version 3 --width 16 --height 8 --pattern noise"
    "v3_16bit|--version 3 --width 12 --height 6 --type 2 --pattern ramp"
    "v3_odd|--version 3 --width 7 --height 5 --pattern bayer"
    "v3_64x32|--version 3 --width 64 --height 32 --pattern bayer"
    "v1|--version 1 --width 16 --height 8 --pattern ramp"
    "v2|--version 2 --width 8 --height 4 --pattern noise")
else()
  set(seeds
    "v3|--version 3 --width 16 --height 8"
    "v3_16bit|--version 3 --width 8 --height 4 --type 2 --rate 29.97 --timecode 23:59:59:29"
    "v1|--version 1 --width 64 --height 48 --rate 23 --timecode 01:02:03:04"
    "v2|--version 2 --width 48 --height 40 --rate 60"
    "v1_short|--version 1 --width 8 --height 2 --rate 0"
    "v7|--version 7 --width 16 --height 8")
endif()
foreach(seed IN LISTS seeds)
  string(REPLACE "|" ";" parts "${seed}")
  list(GET parts 0 name)
  list(GET parts 1 args)
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(COMMAND ${FRAMEWRITER} ${args} --out ${CORPUS}/${name} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "frame writer failed for seed ${name}")
  endif()
endforeach()
