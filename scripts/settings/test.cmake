# Installation settings of the test build. The tests start the stand-in gateway on an ephemeral
# port and point the app at it themselves; the endpoint here only satisfies the build.
set(TRUNEL_ENDPOINT "https://127.0.0.1:1/Kestra/gateway.php" CACHE STRING "")
set(TRUNEL_BANCO "0457" CACHE STRING "")
set(TRUNEL_FRASE_CLAVE "Ovr4na/Pru3ba/Clave/Compartida/2026/abcdefgHIJKLMN" CACHE STRING "")
set(TRUNEL_URL_MIRELT "https://mirelt.invalid/" CACHE STRING "")
set(TRUNEL_URL_MONITOR "https://monitor.invalid/" CACHE STRING "")
