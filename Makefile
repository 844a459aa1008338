# Thin wrapper over CMake: the README's commands.
#   make run    build and run on the example log, reports into out/
#   make test   build and run every test, plain and under the sanitizers
#               (ASan/UBSan, and TSan for the tests that start threads), the
#               Windows build's under wine where MinGW-w64 and wine are
#               installed, and check that the includes run one way
#   make fuzz   build the fuzz targets with clang, run each FUZZ_SECONDS
#   make fuzz-ci  the same for 30 seconds each, as CI does
#   make lint   clang-tidy with the checks of .clang-tidy
#   make bench  build and time the log pass on generated 100 MB and 1 GB logs,
#               and the personal files (make bench-windows: under wine)
#   make windows       cross-build build-win/korvath.exe with MinGW-w64
#   make windows-zip   build-win/korvath-windows.zip: the .exe, manual, examples
#   make test-windows  build the Windows tests and run them under wine
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BUILD ?= build
TEST_BUILD ?= build-test
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_AT_ONCE ?= 4
LINT_BUILD ?= build-lint
WIN_BUILD ?= build-win
WIN_TEST_BUILD ?= build-win-test
WIN_TOOLCHAIN = $(CURDIR)/cmake/mingw-w64-x86_64.cmake
# Debian's googletest package: the sources, built with the cross compiler.
GTEST_SOURCE ?= /usr/src/googletest
FUZZ_TARGETS = fuzz_run fuzz_language_file fuzz_address_list fuzz_template_scan

.PHONY: all build run test test-plain test-asan test-tsan test-windows-if-tools check-includes fuzz fuzz-ci lint bench install clean \
	windows windows-zip test-windows bench-windows

all: build

# The tool alone: no GoogleTest needed, no -Werror.
build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKORVATH_TESTS=OFF $(CMAKE_FLAGS) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@rm -rf out && mkdir -p out
	cd out && ../$(BUILD)/korvath ../examples/brindle.log /o:files.txt /s:summary.txt /i:info.txt /p:../examples/addrlist.txt
	@echo
	@echo "Reports written to out/: files.txt summary.txt info.txt and the personal files:"
	@ls out

test: check-includes test-plain test-asan test-tsan test-windows-if-tools

# The Windows tests where MinGW-w64 and wine are installed (.ci/run installs
# them); elsewhere a line says they were not run, and under CI that fails.
test-windows-if-tools:
	@if command -v x86_64-w64-mingw32-g++-posix > /dev/null && command -v wine > /dev/null; then \
	  $(MAKE) --no-print-directory test-windows; \
	elif [ -n "$$CI" ]; then \
	  echo "test-windows: MinGW-w64 (-posix) or wine is missing" >&2; exit 1; \
	else \
	  echo "test-windows: not run, MinGW-w64 (-posix) or wine is missing (see the README's Windows section)"; \
	fi

check-includes:
	tools/check_includes

test-plain:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Release -DKORVATH_WERROR=ON $(CMAKE_FLAGS) > /dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	ctest --test-dir $(TEST_BUILD) --output-on-failure

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKORVATH_SANITIZE=ON -DKORVATH_WERROR=ON $(CMAKE_FLAGS) > /dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure

# The tests whose code starts threads (the log pass's pipeline, the
# background report writer, the platform's thread calls) under
# ThreadSanitizer. Left out: the log that grows while it is read, whose
# check is a race against its writer's 20 s, which a pass slowed down ten
# times by the sanitizer can lose on a busy machine (it runs in the other
# two builds).
TSAN_SKIP = HostileInput.LogAppendedToWhileItIsRead
test-tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKORVATH_TSAN=ON -DKORVATH_WERROR=ON $(CMAKE_FLAGS) > /dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	GTEST_FILTER=-$(TSAN_SKIP) ctest --test-dir $(TSAN_BUILD) --output-on-failure -L threads

bench: build
	tools/bench.sh $(BUILD)
	tools/bench_personal.sh $(BUILD)

# The personal files' benchmark of the Windows build, under wine.
bench-windows: build windows
	cmake --build $(WIN_BUILD) -j $(JOBS) --target file_floor
	GEN_LOG=$(CURDIR)/$(BUILD)/gen_log tools/bench_personal.sh $(WIN_BUILD)

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVATH_FUZZ=ON -DKORVATH_TESTS=OFF $(CMAKE_FLAGS) > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_AT_ONCE)

fuzz-ci:
	$(MAKE) fuzz FUZZ_SECONDS=30

lint:
	cmake -S . -B $(LINT_BUILD) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON $(CMAKE_FLAGS) > /dev/null
	run-clang-tidy -quiet -p $(LINT_BUILD) -j $(JOBS) '^$(CURDIR)/(base|settings|driver|templates|scan|stats|reports|platform|fuzz)/(?!.*_test\.cc)'

windows:
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(WIN_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release -DKORVATH_TESTS=OFF $(CMAKE_FLAGS) > /dev/null
	cmake --build $(WIN_BUILD) -j $(JOBS) --target korvath

windows-zip: windows
	@rm -rf $(WIN_BUILD)/zip $(WIN_BUILD)/korvath-windows.zip && mkdir -p $(WIN_BUILD)/zip
	cp $(WIN_BUILD)/korvath.exe docs/korvath.doc examples/brindle.log examples/addrlist.txt $(WIN_BUILD)/zip/
	cd $(WIN_BUILD)/zip && cmake -E tar cf ../korvath-windows.zip --format=zip korvath.exe korvath.doc brindle.log addrlist.txt
	@echo "$(WIN_BUILD)/korvath-windows.zip"

# The unit and end-to-end tests of the Windows build, under wine in a
# temporary wine prefix (tools/wine_run.sh), with no display; then the tool
# on a console in tmux (tools/wine_console_check.sh).
test-windows:
	cmake -S . -B $(WIN_TEST_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(WIN_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release -DKORVATH_WERROR=ON -DKORVATH_GTEST_SOURCE=$(GTEST_SOURCE) $(CMAKE_FLAGS) > /dev/null
	cmake --build $(WIN_TEST_BUILD) -j $(JOBS)
	@prefix=$$(mktemp -d "$${TMPDIR:-/tmp}/korvath-wine.XXXXXX") && export KORVATH_WINEPREFIX=$$prefix && \
	  ctest --test-dir $(WIN_TEST_BUILD) --output-on-failure && tools/wine_console_check.sh $(WIN_TEST_BUILD); \
	  status=$$?; WINEPREFIX=$$prefix wineserver -k 2> /dev/null; rm -rf "$$prefix"; exit $$status

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(LINT_BUILD) $(WIN_BUILD) $(WIN_TEST_BUILD) out
