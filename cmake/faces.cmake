# cmake/faces.cmake -- the two faces the Windows zip and the web page carry: their names, and the rule that cuts them
#
# IPA Mincho and IPA Gothic cut down to the game's characters are derived programs of the IPA
# fonts, which the IPA Font License (Article 3.1) lets go out only under a name that neither is
# nor contains the original's, with the licence and a way back to the originals. So every build
# that ships them renames them, in every record naming the face and in the file name, and puts
# the licence and a note on what changed beside them (scripts/subset-fonts.py). The Linux build
# ships no face: it draws with the installed ones.
#
# Included by the top CMakeLists.txt. Family and file names, for the script, the code and the texts:
set(NUBIRATEO_MINCHO "Nubirateo Mincho" nubirateo-mincho.ttf)
set(NUBIRATEO_GOTHIC "Nubirateo Gothic" nubirateo-gothic.ttf)
list(GET NUBIRATEO_MINCHO 0 NUBIRATEO_MINCHO_FAMILY)
list(GET NUBIRATEO_MINCHO 1 NUBIRATEO_MINCHO_FILE)
list(GET NUBIRATEO_GOTHIC 0 NUBIRATEO_GOTHIC_FAMILY)
list(GET NUBIRATEO_GOTHIC 1 NUBIRATEO_GOTHIC_FILE)

# nubirateo_cut_faces(DIR OUT_VAR BUILD_OPTION...): the rule writing the two faces, their licence
# and the note into DIR, cut for the build subset-fonts.py's options name (--windows, or
# --pack-dir DIR for the page). Sets OUT_VAR to the four files: Mincho, Gothic, licence, note.
function(nubirateo_cut_faces dir out_var)
  find_program(HOST_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  nubirateo_sources(text_sources ${GAME_SOURCES})
  set(files ${dir}/${NUBIRATEO_MINCHO_FILE} ${dir}/${NUBIRATEO_GOTHIC_FILE}
            ${dir}/IPA_Font_License_Agreement_v1.0.txt ${dir}/README_fonts.txt)
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${HOST_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/subset-fonts.py ${ARGN}
            --mincho ${NUBIRATEO_MINCHO} --gothic ${NUBIRATEO_GOTHIC} ${dir} ${text_sources}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/subset-fonts.py ${text_sources}
    COMMENT "The two faces cut down to the game's characters and renamed" VERBATIM)
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()
