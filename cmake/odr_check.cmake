# The one-definition-rule check (POS_ODR_CHECK): every object file of the build is also compiled to GCC's
# link-time form (fat objects, so the programs still link as usual), and one extra program, pos_odr_check,
# links all of them at once with link-time optimisation and -Werror=odr: every library in full and the
# objects of every program. Two types of one name with different layouts anywhere in the build then fail
# that link, instead of corrupting memory in whichever program happens to hold both. Nothing here runs:
# the check's own main is the one kept, the other programs' mains are dropped by
# --allow-multiple-definition, and whatever is unreachable from an empty main costs no code generation.
function(pos_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    pos_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

pos_collect_targets(${CMAKE_SOURCE_DIR} pos_all_targets)
set(pos_odr_objects)
set(pos_odr_archives)
foreach(t ${pos_all_targets})
  get_target_property(type ${t} TYPE)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "OBJECT_LIBRARY")
    list(APPEND pos_odr_objects $<TARGET_OBJECTS:${t}>)
  elseif(type STREQUAL "STATIC_LIBRARY")
    list(APPEND pos_odr_archives ${t})
  endif()
endforeach()

file(WRITE ${CMAKE_BINARY_DIR}/odr_check_main.cpp "int main(int, char**) { return 0; }\n")
add_executable(pos_odr_check ${CMAKE_BINARY_DIR}/odr_check_main.cpp ${pos_odr_objects})
# Every library in full; linked once more as usual, so that their own dependencies follow them.
set(pos_odr_whole)
foreach(a ${pos_odr_archives})
  list(APPEND pos_odr_whole $<TARGET_FILE:${a}>)
endforeach()
target_link_libraries(pos_odr_check PRIVATE ${pos_odr_archives})
target_link_options(pos_odr_check PRIVATE -flto=auto -Werror=odr -Wl,--allow-multiple-definition
  -Wl,--whole-archive ${pos_odr_whole} -Wl,--no-whole-archive)
