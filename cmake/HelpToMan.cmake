# Makes a manual page from a program's --help text, so that the page says exactly what
# the program says. Run with cmake -P and these variables:
#   PROGRAM  the built program
#   NAME     its name on the page
#   SUMMARY  the one line after the name
#   OUT      the page to write (NAME.1)
#   VERSION  the version on the page
# A program whose help has a "Commands:" section gets one more section a command, from
# "PROGRAM COMMAND --help".

function(help_of out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} --help ended with ${rc}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as roff lines kept as they are (no filling): backslashes and leading dots
# and quotes escaped.
function(as_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

help_of(main_help)
as_roff(main_roff "${main_help}")
set(page ".TH ${NAME} 1 \"\" \"${NAME} ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${SUMMARY}\n")
string(APPEND page ".SH DESCRIPTION\n${main_roff}")

# The commands named in a "Commands:" section: lines "  NAME  what it does".
string(FIND "${main_help}" "\nCommands:\n" at)
if(NOT at EQUAL -1)
  string(SUBSTRING "${main_help}" ${at} -1 rest)
  string(REGEX MATCH "\nCommands:\n(  [^\n]*\n)+" block "${rest}")
  string(REGEX MATCHALL "\n  ([a-z][a-z-]*) " names "${block}")
  foreach(entry ${names})
    string(STRIP "${entry}" command)
    help_of(command_help ${command})
    as_roff(command_roff "${command_help}")
    string(TOUPPER "${command}" title)
    string(APPEND page ".SH ${title}\n${command_roff}")
  endforeach()
endif()
file(WRITE "${OUT}" "${page}")
