# cmake -DRSVG=… -DSVG=in.svg -DPNG=out.png -DSIDECAR=out.sprite.json -P RasterizeSvg.cmake
# Rasterises one SVG at its own size (1 SVG unit = 1 pixel of the 750 x 1334 reference canvas).
# An SVG whose root element carries data-nine-slice="left bottom right top" (pixels) is a nine-slice
# sprite: its border goes into the sidecar JSON the engine reads. Otherwise a stale sidecar is
# removed.
execute_process(COMMAND "${RSVG}" --format=png --output "${PNG}" "${SVG}"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "rsvg-convert failed on ${SVG}: ${err}")
endif()
file(STRINGS "${SVG}" border_line REGEX "data-nine-slice=\"[0-9 ]+\"" LIMIT_COUNT 1)
if(border_line)
  string(REGEX MATCH "data-nine-slice=\"([0-9]+) ([0-9]+) ([0-9]+) ([0-9]+)\"" m "${border_line}")
  if(NOT m)
    message(FATAL_ERROR "${SVG}: data-nine-slice must be four integers: left bottom right top")
  endif()
  file(WRITE "${SIDECAR}"
       "{\"border\":[${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${CMAKE_MATCH_4}]}\n")
elseif(EXISTS "${SIDECAR}")
  file(REMOVE "${SIDECAR}")
endif()
