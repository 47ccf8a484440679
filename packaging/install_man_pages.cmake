# Install step for the manual pages, run by `cmake --install` and by CPack once the
# install's prefix is known. A page in man/ names the directory of the samples as the
# Debian package has it, /usr/share/doc/talquill; the installed page names this
# install's own. Pages are compressed with gzip -9n, without a name or a time stamp, so
# the same page always gives the same bytes.
# In: talquill_source_dir, talquill_work_dir, talquill_man_pages, talquill_mandir,
# talquill_docdir and talquill_gzip (empty: the pages are installed uncompressed).
function(talquill_full_path out dir)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

talquill_full_path(docdir "${talquill_docdir}")
talquill_full_path(mandir "${talquill_mandir}")
file(MAKE_DIRECTORY "${talquill_work_dir}")
foreach(page IN LISTS talquill_man_pages)
  get_filename_component(name "${page}" NAME)
  string(REGEX REPLACE "^.*\\.([1-9])[^.]*$" "\\1" section "${name}")
  file(READ "${talquill_source_dir}/${page}" text)
  string(REPLACE "/usr/share/doc/talquill" "${docdir}" text "${text}")
  file(WRITE "${talquill_work_dir}/${name}" "${text}")
  if(talquill_gzip)
    execute_process(COMMAND "${talquill_gzip}" -9nf "${talquill_work_dir}/${name}"
                    COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND name ".gz")
  endif()
  file(INSTALL "${talquill_work_dir}/${name}" DESTINATION "${mandir}/man${section}")
endforeach()
