# Front door over CMake: `make play` builds and starts the game, `make test` builds and runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
DEBS := cmake g++ make libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux python3 locales

.PHONY: all play test deps configure clean

all: configure
	cmake --build $(BUILD)

# Installs the Debian packages the build needs, when one is missing (needs root or sudo).
deps:
	@missing=""; for p in $(DEBS); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update && $$SUDO apt-get install -y $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) $(GENERATOR) $(CMAKE_FLAGS)

play: all
	./$(BUILD)/quendrax

test: all
	cd $(BUILD) && ctest --output-on-failure

clean:
	rm -rf $(BUILD)
