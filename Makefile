# Everyday entry points. CMake and Ninja do the real work; this file only makes sure the system
# packages are there and the build folder is configured before handing over.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps build run install-desktop-entry test test-sanitize sanitize-build-and-run fuzz-replay fuzz-replay-run fuzz bench clean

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

# Tesseract runs its OpenMP threads per engine; with several tests reading text at once they
# outnumber the cores and spin on each other's barriers (minutes instead of seconds), so each
# engine gets one thread here.
TEST_ENV := OMP_THREAD_LIMIT=1

test: build
	$(TEST_ENV) ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

# The sanitizer build: a second build folder with AddressSanitizer and UndefinedBehaviorSanitizer
# (-O1 and line tables only: quicker to build, stacks still name file and line),
# where the tests of everything below the views run (records, files, geometry, codecs, the
# platform layer and its fakes) and every fuzz target replays its saved inputs. The views, the
# X11 tests and the program's end-to-end tests run in `make test` only.
SANITIZE_DIR ?= build-sanitize
SANITIZE_TESTS := foundation settings shortcuts platform recorder annotation_engine \
	annotation_look annotation_editor studio_document studio_export studio_zoom studio_captions \
	studio_audio studio_model cloud
SANITIZE_ENV := $(TEST_ENV) ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
sanitize_all = $(shell ninja -C $(SANITIZE_DIR) -t targets all \
	| sed -n 's/^\(kc_[a-z_]*_tests\|kc_fuzz_[a-z-]*\): .*/\1/p' | sort -u)
sanitize_targets = $(filter $(patsubst %,kc_%_tests,$(SANITIZE_TESTS)) kc_fuzz_%,$(sanitize_all))
sanitize_regex = ^($(subst $(eval) ,|,$(patsubst %,kc_%_tests,$(SANITIZE_TESTS)))|kc\.fuzz)

$(SANITIZE_DIR)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DKC_SANITIZE=ON -DKC_BUILD_BENCH=OFF

# The targets are read from the build files, so these are brought up to date first.
test-sanitize: deps $(SANITIZE_DIR)/build.ninja
	cmake -S . -B $(SANITIZE_DIR) >/dev/null
	$(MAKE) --no-print-directory sanitize-build-and-run

sanitize-build-and-run:
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target $(sanitize_targets)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS) \
		-R '$(sanitize_regex)'

# Every fuzz target over its saved inputs, under the sanitizers (also part of test-sanitize).
fuzz-replay: deps $(SANITIZE_DIR)/build.ninja
	cmake -S . -B $(SANITIZE_DIR) >/dev/null
	$(MAKE) --no-print-directory fuzz-replay-run

fuzz-replay-run:
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target $(filter kc_fuzz_%,$(sanitize_targets))
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS) -L fuzz

# A fuzzing campaign with AFL++: make fuzz TARGET=history-index SECONDS=600. Findings land in
# build-fuzz/findings/<target>/; a crasher worth keeping goes into tests/fuzz/corpus/<target>/.
FUZZ_DIR ?= build-fuzz
TARGET ?= history-index
SECONDS ?= 600
fuzz:
	bash scripts/install-deps.sh --fuzz
	bash scripts/fuzz.sh "$(FUZZ_DIR)" "$(TARGET)" "$(SECONDS)"

# The benchmarks are left out of the build until asked for here; the build folder keeps them
# from then on.
bench: deps $(BUILD_DIR)/build.ninja
	cmake -S . -B $(BUILD_DIR) -DKC_BUILD_BENCH=ON >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)
	$(BUILD_DIR)/bench/kc_bench
	$(BUILD_DIR)/bench/kc_capture_bench
	$(BUILD_DIR)/bench/kc_platform_bench
	taskset -c 0,1 $(BUILD_DIR)/bench/kc_gif_bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/kc_annotation_bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/kc_look_bench
	$(BUILD_DIR)/bench/kc_recorder_bench
	$(BUILD_DIR)/bench/kc_studio_bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/kc_annotation_editor_bench
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bench/kc_library_view_bench
	QT_QPA_PLATFORM=offscreen taskset -c 0 $(BUILD_DIR)/bench/kc_annotation_editor_window_bench
	QT_QPA_PLATFORM=offscreen taskset -c 0 $(BUILD_DIR)/bench/kc_smart_redaction_bench
	QT_QPA_PLATFORM=offscreen taskset -c 0 $(BUILD_DIR)/bench/kc_studio_render_bench
	QT_QPA_PLATFORM=offscreen taskset -c 0 $(BUILD_DIR)/bench/kc_zoom_captions_bench
	QT_QPA_PLATFORM=offscreen taskset -c 0,1 $(BUILD_DIR)/bench/kc_studio_playback_bench
	QT_QPA_PLATFORM=offscreen taskset -c 0 $(BUILD_DIR)/bench/kc_notch_bench
	$(BUILD_DIR)/bench/kc_cutout_bench
	$(BUILD_DIR)/bench/kc_cloud_bench --benchmark_filter=Upload
	QT_QPA_PLATFORM=offscreen taskset -c 0 $(BUILD_DIR)/bench/kc_cloud_bench --benchmark_filter=Storyboard
	QT_QPA_PLATFORM=offscreen taskset -c 0,1 $(BUILD_DIR)/bench/kc_motion_bench
	xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD_DIR)/bench/kc_recording_bench

clean:
	rm -rf $(BUILD_DIR)
