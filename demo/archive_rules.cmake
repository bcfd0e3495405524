# How a game's pictures, sounds and hit areas become its archives: each source a member, packed
# from an explicit list, so that a member whose source was deleted leaves its archive with it. The
# sample game's build uses these rules, and so does the test that builds a small game with them
# (tests/demo_build/). The tools are the targets (or imported programs) sheetmaker, akbtool,
# soundmaker, areatool, areamap, seqtool, patterntool, lipsync, cgpictures and arcpack.

# vorlent_draw_recipes(OUT_VAR RECIPES DRAWN_DIR): a rule per sheet recipe drawing it into
# DRAWN_DIR/STEM.png with sheetmaker; OUT_VAR gains the pictures.
function(vorlent_draw_recipes out_var recipes drawn_dir)
  set(pictures ${${out_var}})
  foreach(recipe ${recipes})
    get_filename_component(stem ${recipe} NAME_WE)
    add_custom_command(
      OUTPUT ${drawn_dir}/${stem}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${drawn_dir}
      COMMAND sheetmaker ${recipe} ${drawn_dir}/${stem}.png
      DEPENDS sheetmaker ${recipe}
      COMMENT "Drawing ${stem}.png")
    list(APPEND pictures ${drawn_dir}/${stem}.png)
  endforeach()
  set(${out_var} ${pictures} PARENT_SCOPE)
endfunction()

# vorlent_pack_archive(ARCHIVE STAGE [LZSS] MEMBERS file...)
# Packs exactly the files given; each member is named after its file (arcpack upper-cases it).
# The files are copied into STAGE, emptied first, since arcpack packs a folder. The list is kept
# in STAGE.members, written only when it changes: a deleted source changes no date that the build
# could see, so the changed list is what makes the archive be packed again.
function(vorlent_pack_archive archive stage)
  cmake_parse_arguments(PARSE_ARGV 2 arg "LZSS" "" "MEMBERS")
  set(seen)
  foreach(member ${arg_MEMBERS})
    get_filename_component(name ${member} NAME)
    string(TOUPPER ${name} name)
    if(name IN_LIST seen)
      message(FATAL_ERROR "${archive}: two sources make the member ${name}; keep one of them")
    endif()
    list(APPEND seen ${name})
  endforeach()
  list(JOIN arg_MEMBERS "\n" member_list)
  file(CONFIGURE OUTPUT ${stage}.members CONTENT "${member_list}\n")
  set(copy)
  if(arg_MEMBERS)
    set(copy COMMAND ${CMAKE_COMMAND} -E copy ${arg_MEMBERS} ${stage})
  endif()
  set(lzss)
  if(arg_LZSS)
    set(lzss --lzss)
  endif()
  get_filename_component(archive_dir ${archive} DIRECTORY)
  get_filename_component(archive_name ${archive} NAME)
  add_custom_command(
    OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage} ${archive_dir}
    ${copy}
    COMMAND arcpack pack ${lzss} ${archive} ${stage}
    DEPENDS arcpack ${stage}.members ${arg_MEMBERS}
    COMMENT "Packing ${archive_name}")
endfunction()

# vorlent_picture_archive(ARCHIVE SOURCE WORK [MEMBERS file...])
# The pictures of SOURCE: each recipe NAME.sheet is drawn by sheetmaker and encoded by akbtool as
# the member NAME.akb; each picture NAME.png is encoded the same way. MEMBERS are .akb pictures
# made by other rules (vorlent_cg_pictures), packed as they are. WORK holds what is made.
function(vorlent_picture_archive archive source work)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "MEMBERS")
  file(GLOB recipes CONFIGURE_DEPENDS ${source}/*.sheet)
  file(GLOB pictures CONFIGURE_DEPENDS ${source}/*.png)
  set(drawn_dir ${work}/drawn)
  set(encoded_dir ${work}/encoded)
  set(stems)
  foreach(source_file ${recipes} ${pictures})
    get_filename_component(stem ${source_file} NAME_WE)
    string(TOUPPER ${stem} stem)
    if(stem IN_LIST stems)
      message(FATAL_ERROR "${source}: a recipe and a picture both make the member ${stem}.AKB; keep one of them")
    endif()
    list(APPEND stems ${stem})
  endforeach()
  set(members ${arg_MEMBERS})
  vorlent_draw_recipes(pictures "${recipes}" ${drawn_dir})
  foreach(picture ${pictures})
    get_filename_component(stem ${picture} NAME_WE)
    add_custom_command(
      OUTPUT ${encoded_dir}/${stem}.akb
      COMMAND ${CMAKE_COMMAND} -E make_directory ${encoded_dir}
      COMMAND akbtool encode ${picture} ${encoded_dir}/${stem}.akb
      DEPENDS akbtool ${picture}
      COMMENT "Encoding ${stem}.akb")
    list(APPEND members ${encoded_dir}/${stem}.akb)
  endforeach()
  vorlent_pack_archive(${archive} ${work}/stage MEMBERS ${members})
endfunction()

# vorlent_cg_pictures(OUT_VAR TABLE RECIPE_DIR WORK)
# The CG gallery's and viewer's pictures (tools/cgpictures), written into WORK by one run of
# cgpictures: every CG picture and position thumbnail the engine's CG table names, and a page
# thumbnail cgmode_thmNN.akb for every twelve positions. A name that RECIPE_DIR holds a recipe
# NAME.sheet for (in any case) is left to the recipe; the tool reads RECIPE_DIR for the characters
# its scenes place and for those hand-drawn pictures' thumbnail cells. The archive's members must be known when the
# build is configured, before the tool exists, so the names are read from the table's source
# TABLE (src/script/cg_table.cpp): its CG rows "{NUMBER, "PICTURE", ...}" and its thumbnail
# names "cg_....akb". OUT_VAR receives the files made, for vorlent_picture_archive's MEMBERS.
function(vorlent_cg_pictures out_var table recipe_dir work)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} cg_lines REGEX "\\{[0-9]+, \"[^\"]+\\.akb\"")
  string(REGEX MATCHALL "\\{[0-9]+, \"[^\"]+\\.akb\"" cg_rows "${cg_lines}")
  file(STRINGS ${table} thumbnail_lines REGEX "\"cg_[^\"]+\\.akb\"")
  string(REGEX MATCHALL "\"cg_[^\"]+\\.akb\"" thumbnails "${thumbnail_lines}")
  list(LENGTH thumbnails positions)
  if(NOT cg_rows OR NOT thumbnails)
    message(FATAL_ERROR "${table}: no CG rows or thumbnails found; the names are read from its rows")
  endif()
  set(names)
  foreach(row ${cg_rows})
    string(REGEX REPLACE "^.*\"([^\"]+)\"$" "\\1" name "${row}")
    list(APPEND names ${name})
  endforeach()
  foreach(thumbnail ${thumbnails})
    string(REPLACE "\"" "" name "${thumbnail}")
    list(APPEND names ${name})
  endforeach()
  math(EXPR last_page "(${positions} + 11) / 12 - 1")
  foreach(page RANGE ${last_page})
    string(LENGTH "${page}" digits)
    if(digits EQUAL 1)
      set(page "0${page}")
    endif()
    list(APPEND names cgmode_thm${page}.akb)
  endforeach()
  file(GLOB recipes CONFIGURE_DEPENDS ${recipe_dir}/*.sheet)
  set(drawn_stems)
  foreach(recipe ${recipes})
    get_filename_component(stem ${recipe} NAME_WE)
    string(TOUPPER ${stem} stem)
    list(APPEND drawn_stems ${stem})
  endforeach()
  set(made)
  set(skips)
  foreach(name ${names})
    string(REGEX REPLACE "\\.akb$" "" stem ${name})
    string(TOUPPER ${stem} stem)
    if(stem IN_LIST drawn_stems)
      list(APPEND skips --skip ${name})
    else()
      list(APPEND made ${work}/${name})
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${made}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work}
    COMMAND cgpictures ${work} --sheets ${recipe_dir} ${skips}
    DEPENDS cgpictures ${recipes}
    COMMENT "Drawing the CG gallery's pictures")
  set(${out_var} ${made} PARENT_SCOPE)
endfunction()

# vorlent_sound_archive(ARCHIVE SOURCE WORK)
# The sounds of SOURCE: each recipe NAME.args ("wav ..." or "ogg ...": soundmaker's arguments
# after the output, split as a shell splits them) makes the member NAME; each real .wav or .ogg
# file is packed as it is.
function(vorlent_sound_archive archive source work)
  file(GLOB recipes CONFIGURE_DEPENDS ${source}/*.args)
  file(GLOB members CONFIGURE_DEPENDS ${source}/*.wav ${source}/*.ogg)
  set(made_dir ${work}/made)
  foreach(recipe ${recipes})
    get_filename_component(member ${recipe} NAME)
    string(REGEX REPLACE "\\.args$" "" member ${member})
    # The recipe's words are read here: changing them configures the build again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recipe})
    file(READ ${recipe} recipe_text)
    string(STRIP "${recipe_text}" recipe_text)
    separate_arguments(recipe_args UNIX_COMMAND "${recipe_text}")
    list(GET recipe_args 0 sound_type)
    list(REMOVE_AT recipe_args 0)
    add_custom_command(
      OUTPUT ${made_dir}/${member}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${made_dir}
      COMMAND soundmaker ${sound_type} ${made_dir}/${member} ${recipe_args}
      DEPENDS soundmaker ${recipe}
      COMMENT "Making ${member}"
      VERBATIM)  # a score's melody marks octaves with ' and ,
    list(APPEND members ${made_dir}/${member})
  endforeach()
  vorlent_pack_archive(${archive} ${work}/stage MEMBERS ${members})
endfunction()

# vorlent_lip_sync_text(TEXT VOICE)
# The lip-sync text TEXT (tools/lipsync: one mouth value per 1/60 s) of the voice file VOICE, which
# may be made by a sound archive's rule, for the data archive.
function(vorlent_lip_sync_text text voice)
  get_filename_component(text_dir ${text} DIRECTORY)
  get_filename_component(text_name ${text} NAME)
  add_custom_command(
    OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${text_dir}
    COMMAND lipsync ${voice} ${text}
    DEPENDS lipsync ${voice}
    COMMENT "Writing the lip-sync text ${text_name}")
endfunction()

# vorlent_data_archive(ARCHIVE AREAS WORK [SEQUENCES DIR] [PATTERNS DIR] [FLOATS DIR] [MAPS DIR]
#                      [MEMBERS file...])
# The data archive (LZSS, as FileInfo.xml's Encode asks): each text NAME.txt of AREAS ("group
# index left top right bottom" lines, tools/areatool) is written by areatool as the member
# NAME.area, where the screens look their hit areas up. Each text NAME.txt of SEQUENCES is
# written by seqtool as the expression sequence NAME.seq; each recipe NN.txt of PATTERNS (a shape,
# patterntool's first argument) as the transition pattern NN.bin; each recipe NAME.txt of FLOATS
# (one line "x y cx cy picture", tools/floatdef) as the floating-sprite definition NAME.flt; each
# recipe NAME.txt of MAPS (shapes, tools/areamap) as the area map NAME.map that an investigation
# screen explores its picture by. MEMBERS are files made by other rules (the characters' data
# files, lip-sync texts), packed as they are. WORK holds what is made.
function(vorlent_data_archive archive areas work)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SEQUENCES;PATTERNS;FLOATS;MAPS" "MEMBERS")
  file(GLOB area_texts CONFIGURE_DEPENDS ${areas}/*.txt)
  set(made_dir ${work}/made)
  set(members ${arg_MEMBERS})
  if(arg_SEQUENCES)
    file(GLOB sequence_texts CONFIGURE_DEPENDS ${arg_SEQUENCES}/*.txt)
    foreach(sequence_text ${sequence_texts})
      get_filename_component(stem ${sequence_text} NAME_WE)
      add_custom_command(
        OUTPUT ${made_dir}/${stem}.seq
        COMMAND ${CMAKE_COMMAND} -E make_directory ${made_dir}
        COMMAND seqtool ${sequence_text} ${made_dir}/${stem}.seq
        DEPENDS seqtool ${sequence_text}
        COMMENT "Writing ${stem}.seq")
      list(APPEND members ${made_dir}/${stem}.seq)
    endforeach()
  endif()
  if(arg_PATTERNS)
    file(GLOB pattern_recipes CONFIGURE_DEPENDS ${arg_PATTERNS}/*.txt)
    foreach(recipe ${pattern_recipes})
      get_filename_component(stem ${recipe} NAME_WE)
      # The recipe's shape is read here: changing it configures the build again.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recipe})
      file(READ ${recipe} shape)
      string(STRIP "${shape}" shape)
      add_custom_command(
        OUTPUT ${made_dir}/${stem}.bin
        COMMAND ${CMAKE_COMMAND} -E make_directory ${made_dir}
        COMMAND patterntool ${shape} ${made_dir}/${stem}.bin
        DEPENDS patterntool ${recipe}
        COMMENT "Writing ${stem}.bin")
      list(APPEND members ${made_dir}/${stem}.bin)
    endforeach()
  endif()
  if(arg_FLOATS)
    file(GLOB float_recipes CONFIGURE_DEPENDS ${arg_FLOATS}/*.txt)
    foreach(recipe ${float_recipes})
      get_filename_component(stem ${recipe} NAME_WE)
      # The recipe's fields are read here: changing it configures the build again.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${recipe})
      file(READ ${recipe} fields)
      string(STRIP "${fields}" fields)
      separate_arguments(fields UNIX_COMMAND "${fields}")
      add_custom_command(
        OUTPUT ${made_dir}/${stem}.flt
        COMMAND ${CMAKE_COMMAND} -E make_directory ${made_dir}
        COMMAND floatdef ${made_dir}/${stem}.flt ${fields}
        DEPENDS floatdef ${recipe}
        COMMENT "Writing ${stem}.flt")
      list(APPEND members ${made_dir}/${stem}.flt)
    endforeach()
  endif()
  if(arg_MAPS)
    file(GLOB map_recipes CONFIGURE_DEPENDS ${arg_MAPS}/*.txt)
    foreach(recipe ${map_recipes})
      get_filename_component(stem ${recipe} NAME_WE)
      add_custom_command(
        OUTPUT ${made_dir}/${stem}.map
        COMMAND ${CMAKE_COMMAND} -E make_directory ${made_dir}
        COMMAND areamap ${recipe} ${made_dir}/${stem}.map
        DEPENDS areamap ${recipe}
        COMMENT "Writing ${stem}.map")
      list(APPEND members ${made_dir}/${stem}.map)
    endforeach()
  endif()
  foreach(area_text ${area_texts})
    get_filename_component(stem ${area_text} NAME_WE)
    add_custom_command(
      OUTPUT ${made_dir}/${stem}.area
      COMMAND ${CMAKE_COMMAND} -E make_directory ${made_dir}
      COMMAND areatool ${area_text} ${made_dir}/${stem}.area
      DEPENDS areatool ${area_text}
      COMMENT "Writing ${stem}.area")
    list(APPEND members ${made_dir}/${stem}.area)
  endforeach()
  vorlent_pack_archive(${archive} ${work}/stage LZSS MEMBERS ${members})
endfunction()

# vorlent_notebook_pages(OUT_VAR STAGES ENTRIES WORK)
# The investigation notebook's 36 page pictures archive_w01.akb .. archive_w36.akb, 808 pixels wide,
# written out from the text of each page in ENTRIES (demo/notebook/entries.txt: "= NN TITLE" starts
# entry NN, "--" its next stage, every other line a line of the page). A page that grows with the
# story keeps each stage's lines, on paper of its own tint, in the rows the engine shows for it: the stages' rows are read
# from the engine's stage table STAGES (src/screens/system/notebook_stages.h, its rows
# "{ENTRY, FLAG, {CUT, CUT, ...}, K, ..."), the last stage running on below the last cut line, and
# a page whose stages differ in number from the table's, or whose lines do not fit their stage,
# stops the build. Every third page without stages is too short to scroll. The recipes are written
# into WORK when the build is configured, then drawn and encoded.
function(vorlent_notebook_pages out_var stages entries work)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${stages} ${entries})
  file(STRINGS ${stages} rows REGEX "^ *\\{[0-9]+, [0-9]+, \\{[0-9, ]+\\}, [0-9]+,")
  if(NOT rows)
    message(FATAL_ERROR "${stages}: no stage rows found; the pages are drawn from its rows")
  endif()
  foreach(row ${rows})
    string(REGEX MATCH "\\{([0-9]+), [0-9]+, \\{([0-9, ]+)\\}" matched "${row}")
    string(REPLACE ", " ";" cuts "${CMAKE_MATCH_2}")
    set(cuts_of_${CMAKE_MATCH_1} ${cuts})
  endforeach()
  # The pages' text: lines_E_S holds stage S of entry E, one list item per line of the page.
  file(STRINGS ${entries} text_lines ENCODING UTF-8)
  set(entry -1)
  foreach(line IN LISTS text_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(line MATCHES "^= ([0-9][0-9]) (.+)$")
      math(EXPR entry "${CMAKE_MATCH_1} - 1")
      set(stage_of_${entry} 0)
      set(lines_${entry}_0)
    elseif(entry LESS 0)
      message(FATAL_ERROR "${entries}: a page's line before the first entry: ${line}")
    elseif(line STREQUAL "--")
      math(EXPR stage "${stage_of_${entry}} + 1")
      set(stage_of_${entry} ${stage})
      set(lines_${entry}_${stage})
    else()
      list(APPEND lines_${entry}_${stage_of_${entry}} "${line}")
    endif()
  endforeach()
  set(colours "#E9DFC4" "#D8E4D0" "#D6DDEB" "#EBD6D6" "#E4D8EB" "#DCE9E6" "#EDE3CC")
  set(made)
  foreach(entry RANGE 35)
    math(EXPR number "${entry} + 1")
    if(number LESS 10)
      set(number "0${number}")
    endif()
    if(NOT DEFINED stage_of_${entry})
      message(FATAL_ERROR "${entries}: entry ${number} has no page")
    endif()
    set(stem archive_w${number})
    # The stages' tops: 0 and each cut line; the page ends a screenful below the last one.
    set(tops 0)
    if(DEFINED cuts_of_${entry})
      list(APPEND tops ${cuts_of_${entry}})
      list(GET tops -1 last)
      math(EXPR height "${last} + 320")
    else()
      math(EXPR short "${entry} % 3")
      math(EXPR height "480 + 260 * ${short}")
    endif()
    list(APPEND tops ${height})
    list(LENGTH tops bounds)
    math(EXPR last_stage "${bounds} - 2")
    if(NOT stage_of_${entry} EQUAL last_stage)
      math(EXPR wanted "${last_stage} + 1")
      math(EXPR written "${stage_of_${entry}} + 1")
      message(FATAL_ERROR "${entries}: entry ${number} has ${written} stages; the notebook shows ${wanted}")
    endif()
    set(recipe "# The notebook's page ${number} (made by vorlent_notebook_pages from ${entries}).\n")
    string(APPEND recipe "sheet 808 ${height}\nbackground fill #F6F1E4\n")
    foreach(stage RANGE ${last_stage})
      list(GET tops ${stage} top)
      math(EXPR next "${stage} + 1")
      list(GET tops ${next} bottom)
      # Each stage on paper of its own tint, so that a player sees the page grow.
      math(EXPR band_height "${bottom} - ${top}")
      math(EXPR colour_index "${stage} % 7")
      list(GET colours ${colour_index} colour)
      string(APPEND recipe "\ncell stage_${stage} 0 ${top} 808 ${band_height}\n  fill ${colour}\n  border 2 #8A7A5A\n")
      set(row 0)
      foreach(text IN LISTS lines_${entry}_${stage})
        math(EXPR y "${top} + 24 + 40 * ${row}")
        math(EXPR line_bottom "${y} + 36")
        if(line_bottom GREATER bottom)
          message(FATAL_ERROR "${entries}: entry ${number}, stage ${next}: too many lines for its ${top}-${bottom} rows")
        endif()
        string(APPEND recipe "\ncell line_${stage}_${row} 0 ${y} 808 36\n"
                             "  text \"${text}\" size 24 colour #3A2E1A align left padding 64\n")
        math(EXPR row "${row} + 1")
      endforeach()
    endforeach()
    file(CONFIGURE OUTPUT ${work}/recipes/${stem}.sheet CONTENT "${recipe}")
    add_custom_command(
      OUTPUT ${work}/encoded/${stem}.akb
      COMMAND ${CMAKE_COMMAND} -E make_directory ${work}/drawn ${work}/encoded
      COMMAND sheetmaker ${work}/recipes/${stem}.sheet ${work}/drawn/${stem}.png
      COMMAND akbtool encode ${work}/drawn/${stem}.png ${work}/encoded/${stem}.akb
      DEPENDS sheetmaker akbtool ${work}/recipes/${stem}.sheet
      COMMENT "Drawing the notebook's page ${stem}.akb")
    list(APPEND made ${work}/encoded/${stem}.akb)
  endforeach()
  set(${out_var} ${made} PARENT_SCOPE)
endfunction()
