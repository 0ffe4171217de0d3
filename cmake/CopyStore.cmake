# Puts a file the build makes (the picture store, the icon) FROM at TO when the build made one, and
# takes away a stale TO when not.
if(EXISTS "${FROM}")
  file(COPY_FILE "${FROM}" "${TO}" ONLY_IF_DIFFERENT)
else()
  file(REMOVE "${TO}")
endif()
