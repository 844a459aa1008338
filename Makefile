# Thin wrapper over CMake: the README's commands.
#   make run    build and run on the example log, reports into out/
#   make test   build and run every test, plain and under the sanitizers
#   make bench  build and time the log pass on generated 100 MB and 1 GB logs
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?=

.PHONY: all build run test test-plain test-asan bench install clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@rm -rf out && mkdir -p out
	cd out && ../$(BUILD)/korvath ../examples/brindle.log /o:files.txt /s:summary.txt /i:info.txt /p:../examples/addrlist.txt
	@echo
	@echo "Reports written to out/: files.txt summary.txt info.txt and the personal files:"
	@ls out

test: test-plain test-asan

test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKORVATH_WERROR=ON $(CMAKE_FLAGS) > /dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKORVATH_SANITIZE=ON -DKORVATH_WERROR=ON $(CMAKE_FLAGS) > /dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure

bench: build
	tools/bench.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) out
