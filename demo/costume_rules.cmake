# The heroine's character data files, written from her costume table: every costume in both pose
# variants, two files each, from two description templates and the picture templates, so that
# the costumes stay one set that differs only where the table says. Uses vorlent_draw_recipes
# (archive_rules.cmake) and the tools sheetmaker and emotemaker.

# vorlent_costume_table(SOURCE): reads SOURCE/costumes.txt (its lines are told there) into the
# caller's variables costume_codes (the codes in order), costume_<CODE> (the six coat colours,
# then the accessory's name, x and y, or "-") and hair_<LETTER> for each variant in
# costume_variants. A change to the table configures the build again.
macro(vorlent_costume_table source)
  set(costume_table ${source}/costumes.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${costume_table})
  file(STRINGS ${costume_table} costume_lines REGEX "^(variant|costume) ")
  set(costume_codes)
  set(costume_variants)
  foreach(line IN LISTS costume_lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(POP_FRONT fields kind name)
    list(LENGTH fields count)
    if(kind STREQUAL "variant" AND count EQUAL 1)
      list(APPEND costume_variants ${name})
      set(hair_${name} ${fields})
    elseif(kind STREQUAL "costume" AND (count EQUAL 9 OR (count EQUAL 7 AND fields MATCHES ";-$")))
      list(APPEND costume_codes ${name})
      set(costume_${name} ${fields})
    else()
      message(FATAL_ERROR "${costume_table}: not understood: ${line}")
    endif()
  endforeach()
  if(NOT costume_variants STREQUAL "a;b")
    message(FATAL_ERROR "${costume_table}: the variants a and b, in that order, each need their hair")
  endif()
endmacro()

# vorlent_costume_files(OUT_VAR SOURCE WORK)
# For each variant V of SOURCE/costumes.txt, its hair and head (SOURCE/templates/hair_back.sheet
# and head.sheet); for each costume C in it, its coat and arms (torso.sheet, arm_stand.sheet,
# arm_wave.sheet) and the two data files tVC_h0007.psb and tVC_h0813.psb (templates/h0007.txt and
# h0813.txt), with the pictures SOURCE/pictures/*.sheet draw (the shared parts and accessories).
# The recipes and descriptions are written when the build is configured, into WORK; emotemaker
# finds pictures beside the description, so the descriptions are written among the drawn
# pictures. OUT_VAR receives the data files, for the data archive.
function(vorlent_costume_files out_var source work)
  vorlent_costume_table(${source})
  set(templates ${source}/templates)
  set(recipe_dir ${work}/recipes)
  set(drawn_dir ${work}/pictures)
  set(made_dir ${work}/made)
  file(GLOB recipes CONFIGURE_DEPENDS ${source}/pictures/*.sheet)
  set(descriptions)
  foreach(VARIANT IN LISTS costume_variants)
    set(HAIR ${hair_${VARIANT}})
    foreach(part hair_back head)
      configure_file(${templates}/${part}.sheet ${recipe_dir}/${VARIANT}_${part}.sheet @ONLY)
      list(APPEND recipes ${recipe_dir}/${VARIANT}_${part}.sheet)
    endforeach()
    # The variant's coat colours are the first three of the costume's six, or the last three.
    if(VARIANT STREQUAL "a")
      set(first_colour 0)
    else()
      set(first_colour 3)
    endif()
    foreach(CODE IN LISTS costume_codes)
      set(look ${costume_${CODE}})
      list(SUBLIST look ${first_colour} 3 coat)
      list(POP_FRONT coat COAT_TOP COAT_BOTTOM COAT_EDGE)
      foreach(part torso arm_stand arm_wave)
        configure_file(${templates}/${part}.sheet ${recipe_dir}/${VARIANT}${CODE}_${part}.sheet @ONLY)
        list(APPEND recipes ${recipe_dir}/${VARIANT}${CODE}_${part}.sheet)
      endforeach()
      list(SUBLIST look 6 3 accessory)
      if(accessory STREQUAL "-")
        set(ACCESSORY_PART "")
      else()
        list(POP_FRONT accessory name x y)
        if(NOT EXISTS ${source}/pictures/${name}.sheet)
          message(FATAL_ERROR "${source}/costumes.txt: costume ${CODE} wears ${name}, which pictures/ does not draw")
        endif()
        set(ACCESSORY_PART "  + ${name}.png ${x} ${y}")
      endif()
      foreach(file h0007 h0813)
        configure_file(${templates}/${file}.txt ${drawn_dir}/t${VARIANT}${CODE}_${file}.txt @ONLY)
        list(APPEND descriptions ${drawn_dir}/t${VARIANT}${CODE}_${file}.txt)
      endforeach()
    endforeach()
  endforeach()
  set(pictures)
  vorlent_draw_recipes(pictures "${recipes}" ${drawn_dir})
  set(made)
  foreach(description IN LISTS descriptions)
    get_filename_component(stem ${description} NAME_WE)
    add_custom_command(
      OUTPUT ${made_dir}/${stem}.psb
      COMMAND ${CMAKE_COMMAND} -E make_directory ${made_dir}
      COMMAND emotemaker ${description} ${made_dir}/${stem}.psb
      DEPENDS emotemaker ${description} ${pictures}
      COMMENT "Making ${stem}.psb")
    list(APPEND made ${made_dir}/${stem}.psb)
  endforeach()
  set(${out_var} ${made} PARENT_SCOPE)
endfunction()
