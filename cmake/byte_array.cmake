# byte_array(<file> <name> <out>): sets <out> to a C++ definition
# "const unsigned char <name>[] = {...};" holding the file's bytes (and a
# trailing 0 that is not counted) and <out>_SIZE to the file's size.
function(byte_array file name out)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  set(${out} "const unsigned char ${name}[] = {\n${bytes}0x00};\n" PARENT_SCOPE)
  set(${out}_SIZE ${size} PARENT_SCOPE)
endfunction()
