# Signs one Windows file (the program or its installer) in place with Authenticode, SHA-256,
# when the build is given a certificate; leaves it unsigned and says so otherwise. Run by the
# Windows zip and installer targets at build time (cmake -P), so the certificate comes from
# the environment of the build, never from the repository or the CMake cache:
#   PIXHAUL_SIGN_PKCS12         the code-signing certificate with its private key and chain,
#                               a PKCS#12 (.pfx/.p12) file
#   PIXHAUL_SIGN_PASSWORD       its password
#   PIXHAUL_SIGN_TIMESTAMP_URL  the RFC 3161 time-stamp server, so the signature stays valid
#                               after the certificate expires; set and empty for none
#                               (a signature made without network)
# Arguments: -DFILE=<file to sign> -DOSSLSIGNCODE=<osslsigncode> -DDESCRIPTION=<text>
set(_default_timestamp_url "http://timestamp.digicert.com")

if("$ENV{PIXHAUL_SIGN_PKCS12}" STREQUAL "")
  message(STATUS "Not signed (no PIXHAUL_SIGN_PKCS12): ${FILE}")
  return()
endif()
if(NOT EXISTS "$ENV{PIXHAUL_SIGN_PKCS12}")
  message(FATAL_ERROR "PIXHAUL_SIGN_PKCS12 names no file: $ENV{PIXHAUL_SIGN_PKCS12}")
endif()
if(NOT OSSLSIGNCODE)
  message(FATAL_ERROR "osslsigncode is needed to sign (scripts/setup --test installs it)")
endif()
if(DEFINED ENV{PIXHAUL_SIGN_TIMESTAMP_URL})
  set(_timestamp_url "$ENV{PIXHAUL_SIGN_TIMESTAMP_URL}")
else()
  set(_timestamp_url "${_default_timestamp_url}")
endif()
set(_timestamp "")
if(NOT _timestamp_url STREQUAL "")
  set(_timestamp -ts "${_timestamp_url}")
endif()

# The password reaches osslsigncode through a file only its owner reads, never its command
# line, which every user of the machine can see.
get_filename_component(_dir "${FILE}" DIRECTORY)
set(_pass "${_dir}/.sign-password")
file(REMOVE "${_pass}")
file(TOUCH "${_pass}")
file(CHMOD "${_pass}" PERMISSIONS OWNER_READ OWNER_WRITE)
file(APPEND "${_pass}" "$ENV{PIXHAUL_SIGN_PASSWORD}")
file(REMOVE "${FILE}.signed")
execute_process(
  COMMAND "${OSSLSIGNCODE}" sign -pkcs12 "$ENV{PIXHAUL_SIGN_PKCS12}" -readpass "${_pass}"
          -h sha256 -n "${DESCRIPTION}" ${_timestamp} -in "${FILE}" -out "${FILE}.signed"
  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
file(REMOVE "${_pass}")
if(NOT _rc EQUAL 0)
  file(REMOVE "${FILE}.signed")
  message(FATAL_ERROR "Signing ${FILE} failed: ${_out}")
endif()
file(RENAME "${FILE}.signed" "${FILE}")
if(_timestamp_url STREQUAL "")
  message(STATUS "Signed without a time stamp: ${FILE}")
else()
  message(STATUS "Signed and time-stamped by ${_timestamp_url}: ${FILE}")
endif()
