# Everyday entry points. CMake and Ninja do the real work; this file only makes sure the system
# packages are there and the build folder is configured before handing over.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps build run install-desktop-entry test bench clean

all: build

deps:
	bash scripts/install-deps.sh

# Configure once. Afterwards Ninja re-runs CMake by itself whenever a CMakeLists.txt changes;
# build.ninja is the mark rather than CMakeCache.txt so a configure that failed half-way is
# tried again.
$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The application entry in the user's applications folder, so the program shows in the menus
# and takes "kestrelcapture:" links (xdg-open kestrelcapture://capture) and pictures opened
# with it. The entry points at this build's binary.
APPLICATIONS_DIR ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/applications
DESKTOP_ENTRY := com.quorvian.kestrelcapture.desktop

install-desktop-entry: build
	mkdir -p "$(APPLICATIONS_DIR)"
	sed 's|@KESTRELCAPTURE@|$(abspath $(BUILD_DIR))/src/kestrelcapture|' \
		resources/desktop/$(DESKTOP_ENTRY).in >"$(APPLICATIONS_DIR)/$(DESKTOP_ENTRY)"
	-update-desktop-database "$(APPLICATIONS_DIR)"
	-xdg-mime default $(DESKTOP_ENTRY) x-scheme-handler/kestrelcapture

run: build install-desktop-entry
	$(BUILD_DIR)/src/kestrelcapture

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

bench: build
	$(BUILD_DIR)/bench/kc_bench
	$(BUILD_DIR)/bench/kc_capture_bench
	$(BUILD_DIR)/bench/kc_platform_bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/kc_annotation_bench
	$(BUILD_DIR)/bench/kc_studio_bench

clean:
	rm -rf $(BUILD_DIR)
