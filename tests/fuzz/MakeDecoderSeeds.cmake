# cmake -P script: writes the seed corpus of the image decoder fuzz target with the frame writer:
# small whole frames of both data types, old and new headers.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
set(seeds
  "v3_12bit|--version 3 --width 16 --height 8 --pattern noise"
  "v3_16bit|--version 3 --width 12 --height 6 --type 2 --pattern ramp"
  "v3_odd|--version 3 --width 7 --height 5 --pattern bayer"
  "v3_64x32|--version 3 --width 64 --height 32 --pattern bayer"
  "v1|--version 1 --width 16 --height 8 --pattern ramp"
  "v2|--version 2 --width 8 --height 4 --pattern noise")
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
