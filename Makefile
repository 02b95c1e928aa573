# For those who have make: `make play` and `make test` are ./play.sh and ./test.sh, `make` builds the
# game.
# BUILD_DIR (default: build) and CMAKE_FLAGS choose the build, from the environment or the command
# line alike.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
export BUILD_DIR CMAKE_FLAGS
# The scripts run their own builds: nothing of this make's (its jobs, its depth, which has the make
# that CMake starts note each directory) reaches them.
run := env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL

.PHONY: all play test deps clean

# Only the build set is installed, so a new directory builds the game alone, as ./play.sh makes it;
# one that ./test.sh made keeps its tests.
all:
	@$(run) tools/deps.sh build
	@$(run) QUENDRAX_NEW_DIR_FLAGS="-DQUENDRAX_TESTS=OFF -DQUENDRAX_BENCH=OFF" tools/build.sh "$(BUILD_DIR)"

# Installs the Debian packages the build and the tests need, when one is missing (root or sudo).
deps:
	@$(run) tools/deps.sh test

play:
	@$(run) ./play.sh

test:
	@$(run) ./test.sh

# Removes the build directory, and only a directory that CMake made.
clean:
	@if [ -f "$(BUILD_DIR)/CMakeCache.txt" ]; then rm -rf -- "$(BUILD_DIR)"; \
	elif [ -e "$(BUILD_DIR)" ]; then echo "make clean: $(BUILD_DIR) is not a build directory; left alone" >&2; exit 1; fi
