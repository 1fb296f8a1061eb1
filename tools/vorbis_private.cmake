# Run with cmake -P. Copies the Ogg Vorbis encoder's static archives with
# every symbol they define given the prefix "vtenc_". The program's decoder
# exports the same vorbis_* names with other layouts behind them; without the
# prefix one process holding both would call the wrong library's functions.
#   -DNM=... -DOBJCOPY=... -DOUT_DIR=... -DARCHIVES="a.a|b.a"
string(REPLACE "|" ";" ARCHIVES "${ARCHIVES}")
set(map "${OUT_DIR}/vorbis_private.map")
set(lines "")
foreach(archive ${ARCHIVES})
  execute_process(COMMAND ${NM} -g --defined-only ${archive}
    OUTPUT_VARIABLE listing ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${archive}")
  endif()
  string(REGEX MATCHALL "[0-9a-fA-F]+ [TDBRCVWG] [A-Za-z_][A-Za-z0-9_]*" defs "${listing}")
  foreach(d ${defs})
    string(REGEX REPLACE "^[0-9a-fA-F]+ . " "" name "${d}")
    string(APPEND lines "${name} vtenc_${name}\n")
  endforeach()
endforeach()
file(WRITE "${map}" "${lines}")
foreach(archive ${ARCHIVES})
  get_filename_component(base ${archive} NAME_WE)
  execute_process(COMMAND ${OBJCOPY} --redefine-syms=${map} ${archive} "${OUT_DIR}/${base}_private.a"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${archive}")
  endif()
endforeach()
