# What the check scripts share: fail() reports a failed check and counts it,
# so that a script goes on and names every failure before it ends with
# check_failures().

set(_failures 0)
macro(fail)
  message(SEND_ERROR "${ARGN}")
  math(EXPR _failures "${_failures} + 1")
endmacro()

# Ends the script with an error when a check failed; `what` names the checks.
macro(check_failures what)
  if(_failures GREATER 0)
    message(FATAL_ERROR "${_failures} check(s) of ${what} failed")
  endif()
endmacro()
