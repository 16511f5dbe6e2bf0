# Builds the Release packages (.deb and .tar.gz) in build/package and checks them and the installed
# program (tests/scripts/package-check.sh). Sourced by scripts/test.sh with ROOT and test-lib.sh.
set -euo pipefail
package_build="${ROOT}/build/package"

configure_and_build "${package_build}" -DCMAKE_BUILD_TYPE=Release \
    -DBREVICUE_BUILD_TESTS=OFF -DBREVICUE_BUILD_BENCHMARKS=OFF
rm -f "${package_build}"/brevicue_*.deb "${package_build}"/brevicue-*.tar.gz
(cd "${package_build}" && cpack > cpack.log 2>&1) || { cat "${package_build}/cpack.log"; exit 1; }
bash "${ROOT}/tests/scripts/package-check.sh" "${package_build}"
