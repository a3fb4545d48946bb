# Copies the .proto file IN to OUT with the lite-runtime option appended
# (a file option may stand anywhere at the top level of a .proto file).
file(READ "${IN}" content)
file(WRITE "${OUT}" "${content}\noption optimize_for = LITE_RUNTIME;\n")
