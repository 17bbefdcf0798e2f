#!/usr/bin/env bash
# Installs the Debian 12 packages Kestrel Capture needs to build, run and test, when any is missing
# (with --fuzz, also those of a fuzzing campaign), then builds the whisper.cpp speech library once
# into a cache outside the build folder (scripts/build-whisper.sh) and fetches the camera
# cut-out's person-segmentation model there (scripts/fetch-selfie-model.sh).
# Running it again with everything present touches nothing and needs no network.
set -euo pipefail

# One package a line; a new dependency adds a line here.
PACKAGES=(
    # toolchain
    build-essential
    cmake
    ninja-build
    pkg-config
    ccache
    mold
    git
    # Qt 6
    qt6-base-dev
    qt6-base-dev-tools
    qt6-svg-dev
    qt6-image-formats-plugins  # webp and tiff wallpapers
    libgl-dev
    # movies (the ffmpeg command makes test movies)
    libavformat-dev
    libavcodec-dev
    libavutil-dev
    libswscale-dev
    libswresample-dev
    # cameras (V4L2) and the test pattern that stands in for one in the tests
    libavdevice-dev
    ffmpeg
    # the Motion film's built-in songs, played from our own MIDI while building
    fluidsynth
    musescore-general-soundfont-small
    # stored records
    nlohmann-json3-dev
    # tests and benchmarks
    libgtest-dev
    libgmock-dev
    googletest
    libbenchmark-dev
    # X11: displays, windows, frames, window pictures, hotkeys, input shapes, synthetic input,
    # screen saver
    libx11-dev
    libxext-dev
    libxfixes-dev
    libxrandr-dev
    libxinerama-dev
    libxtst-dev
    libxi-dev
    libxcursor-dev
    libxdamage-dev
    libxcomposite-dev
    libxss-dev
    # sound capture: the system sound (a sink's monitor) and microphones; a private sound
    # server for the tests
    libpulse-dev
    pulseaudio
    pulseaudio-utils
    # pictures
    libheif-dev
    libpng-dev
    zlib1g-dev
    # the first page of a PDF imported as a Studio picture
    libpoppler-qt6-dev
    # text recognition
    libtesseract-dev
    libleptonica-dev
    tesseract-ocr-eng
    # the desktop tests find controls on the screen by their words
    tesseract-ocr
    # faces, for smart redaction: OpenCV's object detector and its Haar cascades
    libopencv-objdetect-dev
    libopencv-imgproc-dev
    opencv-data
    # the camera cut-out: the person-segmentation network runs on OpenCV's dnn module; the build
    # converts the model to ONNX with these (scripts/selfie-model-to-onnx.py)
    libopencv-dnn-dev
    python3-onnx
    python3-numpy
    # relative dates in the user's language
    libicu-dev
    # speech recognition for captions, and the synthetic voice its tests speak with (whisper.cpp:
    # scripts/build-whisper.sh)
    libpocketsphinx-dev
    libsphinxbase-dev
    pocketsphinx-en-us
    flite
    # interface fonts
    fonts-inter
    fonts-dejavu-core
    # caption typefaces: rounded, modern and serif (the rounded one is also a text mark's
    # "Rounded" family)
    fonts-quicksand
    fonts-league-spartan
    fonts-noto-core
    # the narrow face of a text mark's "Compact" family (Nimbus Sans Narrow)
    fonts-urw-base35
    # test desktop
    xvfb
    xauth
    python3
    xdotool
    # a terminal, whose listings the scrolling and text capture tests read
    xterm
    # a man page in its pager, which the scrolling capture test scrolls by hand
    man-db
    less
    # the clipboard of the test desktop, read by the editor test
    xclip
    # the locale sources localedef builds a decimal-comma locale from, for the number format test
    locales
    imagemagick
    icewm
    # a compositing manager, for the translucent panels' tests
    xcompmgr
    dbus-x11
    # gdbus, to call the automation actions in the tests
    libglib2.0-bin
    # the application entry that `make run` installs: scheme handler and menu entry
    xdg-utils
    desktop-file-utils
    # cloud upload: the token in the Secret Service (libsecret; the tests run a private keyring
    # and store items with secret-tool) and the transfer (libcurl)
    libsecret-1-dev
    gnome-keyring
    libsecret-tools
    libcurl4-openssl-dev
    # the export's screen layer on the GPU: Vulkan headers (the loader is opened at run time),
    # the shader compiler that turns its GLSL kernels into SPIR-V while building, and Mesa's
    # software device, which the tests and benchmarks run the kernels on
    libvulkan-dev
    glslang-tools
    mesa-vulkan-drivers
)

# `--fuzz` adds what a fuzzing campaign needs (make fuzz); the tests don't.
if [[ "${1:-}" == "--fuzz" ]]; then
    PACKAGES+=(afl++)
fi

missing=()
for package in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
    # "ii " is installed; anything else (unknown, removed, half-configured) needs installing.
    if [[ "$status" != ii* ]]; then
        missing+=("$package")
    fi
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# What comes from the npm registry, into the cache outside the build folder.
fetch_npm_parts() {
    bash "$here/build-whisper.sh"
    bash "$here/fetch-selfie-model.sh"
}

if ((${#missing[@]} == 0)); then
    fetch_npm_parts
    exit 0
fi

echo "install-deps: installing ${missing[*]}"

as_root=()
if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
        echo "install-deps: missing packages and no sudo to install them as root: ${missing[*]}" >&2
        exit 1
    fi
    as_root=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"

fetch_npm_parts
