# Writes the table of the DICOM data dictionary that LookupDICOMTag searches, from a dictionary file of the form
# "(GGGG,EEEE)<tab>VR<tab>Name ...": one entry per single tag, sorted by group and then element. Entries for ranges of
# tags and the items' delimiters ("na", no value representation) are left out. The file's own codes for a choice of
# representations become the one a writer uses: "ox" and "px" (OB or OW) become "OB", "lt" (US, SS or OW) becomes
# "OW", "up" (an offset) becomes "UL"; "xs" (US or SS) stays, as callers choose by the value's sign.
#
#   cmake -DDICTIONARY=<file> -DOUTPUT=<file.cpp> -P dicom-dictionary.cmake

set(hex "[0-9A-Fa-f]")
set(tag "${hex}${hex}${hex}${hex}")
file(STRINGS "${DICTIONARY}" lines REGEX "^\\(${tag},${tag}\\)\t[A-Za-z][A-Za-z]\t")
set(keys)
foreach(line IN LISTS lines)
    string(REGEX MATCH "^\\((${tag}),(${tag})\\)\t([A-Za-z][A-Za-z])\t" found "${line}")
    string(TOUPPER "${CMAKE_MATCH_1}${CMAKE_MATCH_2}" key)
    set(vr "${CMAKE_MATCH_3}")
    if(vr STREQUAL "na")
        continue()
    elseif(vr STREQUAL "ox" OR vr STREQUAL "px")
        set(vr "OB")
    elseif(vr STREQUAL "lt")
        set(vr "OW")
    elseif(vr STREQUAL "up")
        set(vr "UL")
    endif()
    list(APPEND keys "${key}${vr}")
endforeach()
# Upper-case hexadecimal of equal width sorts as the numbers do.
list(SORT keys)
list(REMOVE_DUPLICATES keys)
list(LENGTH keys count)
if(count LESS 1000)
    message(FATAL_ERROR "${DICTIONARY} gave only ${count} entries")
endif()

set(body "")
foreach(key IN LISTS keys)
    string(SUBSTRING "${key}" 0 4 group)
    string(SUBSTRING "${key}" 4 4 element)
    string(SUBSTRING "${key}" 8 1 first)
    string(SUBSTRING "${key}" 9 1 second)
    string(APPEND body "    {0x${group}, 0x${element}, {'${first}', '${second}'}},\n")
endforeach()
file(WRITE "${OUTPUT}.new"
    "// Made from the DICOM data dictionary at build time; do not edit.\n"
    "#include \"imaging/dicom_dictionary.h\"\n\n"
    "extern const TDICOMDictionaryEntry kDICOMDictionary[] = {\n${body}};\n"
    "extern const int kDICOMDictionarySize = ${count};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
