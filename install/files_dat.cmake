# Writes the distribution's FILES.DAT (lines end in CR LF): one section, the program compressed
# with its name kept, and the README.
#   cmake -DOUT=<FILES.DAT> -DPROGRAM=<the program file> -P files_dat.cmake
file(SIZE "${PROGRAM}" bytes)
math(EXPR kilobytes "(${bytes} + 1023) / 1024")
set(text "")
foreach(line
        "FLAGS"
        "C:/QUILLARY/"
        "Quillary"
        "Quillary Personnel Directory"
        "-"
        "quillary"
        "${kilobytes}"
        "quillar_"
        "README.md"
        "<<")
    # Written here with "/" for "\" and "-" for an empty line, which a list cannot hold.
    string(REPLACE "/" "\\" line "${line}")
    if(line STREQUAL "-")
        set(line "")
    endif()
    string(APPEND text "${line}\r\n")
endforeach()
file(WRITE "${OUT}" "${text}")
