# Runs the tour twice on one fresh data directory; fails unless both walks succeed.
# cmake -DPELLUMO=<client> -DWORK=<folder> -P TourTwice.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
foreach(walk first second)
  execute_process(COMMAND "${PELLUMO}" --headless --tour "${WORK}/${walk}" --data "${WORK}/data"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the ${walk} tour failed (${result}):\n${err}")
  endif()
  if(err MATCHES "failed")
    message(FATAL_ERROR "the ${walk} tour reported a failed step:\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}/data")
