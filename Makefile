BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# WERROR=ON turns compiler warnings into errors (CI sets it).
WERROR ?= OFF

.PHONY: all build configure test test-asan demo install clean format

# What the demo runs, and nothing more: make demo builds only these.
DEMO_TARGETS ?= zelk zelk-show zelk-files zelk_demo

all: build

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_WERROR=$(WERROR) \
	  -DZELK_SANITIZE=$(if $(SANITIZE),ON,OFF) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# On a fresh machine tools/setup.sh installs what is missing (as root) or
# names the one line that does.
test:
	sh tools/setup.sh test
	$(MAKE) build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same suite on a build with the address and undefined-behaviour sanitizers.
test-asan:
	$(MAKE) test BUILD=$(ASAN_BUILD) SANITIZE=1

demo:
	sh tools/setup.sh demo
	$(MAKE) configure
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	sh tools/demo.sh $(BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

# Lays the C++ sources out as .clang-format says (clang-format 14 or later).
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
