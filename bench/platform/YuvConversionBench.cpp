// A written frame's one conversion, BGRA to the encoder's 4:2:0, at the movie's size:
//  - BM_Yuv420Swscale/<height>: libswscale (point sampling), as the writer did it.
//  - BM_Yuv420Ours/<height>/<bands>: the writer's converter, on one thread or in bands.
// Run on two cores (taskset -c 0,1): a 60 fps movie has 16.7 ms a frame for all its work.
#include <vector>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "platform/linux/FfmpegHandles.h"
#include "platform/linux/FfmpegYuvConverter.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgra;
    platform::Frame yuv;

    explicit Picture(int rows) : width(rows * 16 / 9), height(rows), bgra(std::size_t(width) * std::size_t(rows) * 4)
    {
        for (std::size_t i = 0; i < bgra.size(); ++i) bgra[i] = static_cast<unsigned char>((i * 7) ^ (i >> 11));
        yuv.reset(av_frame_alloc());
        yuv->format = AV_PIX_FMT_YUV420P;
        yuv->width = width;
        yuv->height = height;
        if (av_frame_get_buffer(yuv.get(), 0) < 0) std::abort();
    }
};

void BM_Yuv420Swscale(benchmark::State& state)
{
    Picture picture(int(state.range(0)));
    SwsContext* context = sws_getContext(picture.width, picture.height, AV_PIX_FMT_BGRA, picture.width,
                                         picture.height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    const std::uint8_t* const source[4] = {picture.bgra.data(), nullptr, nullptr, nullptr};
    const int stride[4] = {picture.width * 4, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(context, source, stride, 0, picture.height, picture.yuv->data, picture.yuv->linesize);
        benchmark::DoNotOptimize(picture.yuv->data[0]);
    }
    sws_freeContext(context);
}

void BM_Yuv420Ours(benchmark::State& state)
{
    Picture picture(int(state.range(0)));
    platform::FfmpegYuvConverter converter(platform::FfmpegYuvConverter::Matrix::bt709, int(state.range(1)));
    for (auto _ : state) {
        converter.convert(picture.bgra.data(), picture.width * 4, *picture.yuv);
        benchmark::DoNotOptimize(picture.yuv->data[0]);
    }
}

BENCHMARK(BM_Yuv420Swscale)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Yuv420Ours)->Args({1080, 1})->Args({1080, 2})->Args({2160, 1})->Args({2160, 2})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
