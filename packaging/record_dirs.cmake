# Install step, run before any file is installed: writes to talquill_dirs_record the
# directories that the install is about to make, the prefix and its parents included
# and DESTDIR in front, so that `make uninstall` can take away those, and only those,
# once they are empty.
# In: talquill_dest_dirs (the install's directories, as given to CMake), and
# talquill_dirs_record.
set(made "")
foreach(dir IN LISTS talquill_dest_dirs)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(dir "$ENV{DESTDIR}${dir}")
  while(NOT EXISTS "${dir}")
    list(APPEND made "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" lines)
file(WRITE "${talquill_dirs_record}" "${lines}")
