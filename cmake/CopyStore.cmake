# Puts a file or a folder the build makes (the picture store, the icon, the posters) FROM at TO
# when the build made one, and takes away a stale TO when not.
if(IS_DIRECTORY "${FROM}")
  file(REMOVE_RECURSE "${TO}")
  file(COPY "${FROM}/" DESTINATION "${TO}")
elseif(EXISTS "${FROM}")
  file(COPY_FILE "${FROM}" "${TO}" ONLY_IF_DIFFERENT)
else()
  file(REMOVE_RECURSE "${TO}")
endif()
