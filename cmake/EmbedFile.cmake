# Run as a script (cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P EmbedFile.cmake): writes OUTPUT, a
# C++ source whose function host::NAME() gives the bytes of INPUT, so that the program carries the
# file wherever it is run from.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(input_name ${INPUT} NAME)
file(WRITE ${OUTPUT}.new
     "// Made by the build from ${input_name}.\n"
     "#include <span>\n\nnamespace host {\nnamespace {\n\n"
     "constexpr unsigned char kBytes[] = {\n    ${bytes}\n};\n\n}  // namespace\n\n"
     "std::span<const unsigned char> ${NAME}() {\n  return kBytes;\n}\n\n}  // namespace host\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
