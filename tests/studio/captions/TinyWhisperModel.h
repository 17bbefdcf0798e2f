#pragma once

// Writes whisper.cpp model files for tests: a multilingual model with one encoder and one
// decoder layer, 16 channels and random weights. It hears nothing real, but it loads, runs
// the whole pipeline in a moment and emits timed text tokens (" w123").
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace testing_whisper {

struct TinyModelShape {
    std::int32_t vocabulary = 51865;  // multilingual: 99 languages
    std::int32_t audioContext = 1500;
    std::int32_t state = 16;
    std::int32_t heads = 2;
    std::int32_t layers = 1;
    std::int32_t textContext = 448;
    std::int32_t mels = 80;
};

class TinyModelWriter {
public:
    explicit TinyModelWriter(const std::filesystem::path& file) : m_out(file, std::ios::binary) {}

    void i32(std::int32_t value) { m_out.write(reinterpret_cast<const char*>(&value), sizeof value); }
    void bytes(const std::string& text) { m_out.write(text.data(), std::streamsize(text.size())); }
    void floats(std::size_t count, float spread, float centre = 0) {
        std::uniform_real_distribution<float> random(centre - spread, centre + spread);
        std::vector<float> values(count);
        for (auto& value : values) value = random(m_random);
        m_out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
    }
    void halves(std::size_t count, float spread) {
        std::uniform_real_distribution<float> random(-spread, spread);
        std::vector<_Float16> values(count);
        for (auto& value : values) value = _Float16(random(m_random));
        m_out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(_Float16)));
    }
    // One tensor record, dimensions innermost first: f32 values around `centre`.
    void tensor(const std::string& name, const std::vector<std::int32_t>& dims, float centre = 0) {
        record(name, dims, false);
        floats(count(dims), centre == 0 ? 0.2f : 0.05f, centre);
    }
    // A weight matrix or convolution kernel, stored as f16 in the model.
    void matrix(const std::string& name, const std::vector<std::int32_t>& dims) {
        record(name, dims, true);
        halves(count(dims), 0.2f);
    }
    bool good() const { return m_out.good(); }

private:
    static std::size_t count(const std::vector<std::int32_t>& dims) {
        std::size_t count = 1;
        for (const auto dim : dims) count *= std::size_t(dim);
        return count;
    }
    void record(const std::string& name, const std::vector<std::int32_t>& dims, bool half) {
        i32(std::int32_t(dims.size()));
        i32(std::int32_t(name.size()));
        i32(half ? 1 : 0);  // ggml's f16 or f32
        for (const auto dim : dims) i32(dim);
        bytes(name);
    }

    std::ofstream m_out;
    std::mt19937 m_random{20261216};
};

inline void writeHeader(TinyModelWriter& out, const TinyModelShape& shape) {
    out.i32(0x67676d6c);  // "ggml"
    for (const auto value : {shape.vocabulary, shape.audioContext, shape.state, shape.heads, shape.layers,
                             shape.textContext, shape.state, shape.heads, shape.layers, shape.mels}) {
        out.i32(value);
    }
    out.i32(1);  // f16 weight matrices
}

inline void writeBlock(TinyModelWriter& out, const std::string& prefix, std::int32_t state, bool cross) {
    const auto norm = [&](const std::string& name) {
        out.tensor(prefix + name + ".weight", {state}, 1.0f);
        out.tensor(prefix + name + ".bias", {state});
    };
    const auto attention = [&](const std::string& name) {
        out.matrix(prefix + name + ".query.weight", {state, state});
        out.tensor(prefix + name + ".query.bias", {state});
        out.matrix(prefix + name + ".key.weight", {state, state});
        out.matrix(prefix + name + ".value.weight", {state, state});
        out.tensor(prefix + name + ".value.bias", {state});
        out.matrix(prefix + name + ".out.weight", {state, state});
        out.tensor(prefix + name + ".out.bias", {state});
    };
    norm("mlp_ln");
    out.matrix(prefix + "mlp.0.weight", {state, 4 * state});
    out.tensor(prefix + "mlp.0.bias", {4 * state});
    out.matrix(prefix + "mlp.2.weight", {4 * state, state});
    out.tensor(prefix + "mlp.2.bias", {state});
    norm("attn_ln");
    attention("attn");
    if (cross) {
        norm("cross_attn_ln");
        attention("cross_attn");
    }
}

// A complete model with random weights.
inline bool writeTinyModel(const std::filesystem::path& file, const TinyModelShape& shape = {}) {
    TinyModelWriter out(file);
    writeHeader(out, shape);
    out.i32(shape.mels);  // mel filter bank
    out.i32(201);
    out.floats(std::size_t(shape.mels) * 201, 0.01f, 0.01f);
    const std::int32_t textTokens = 50257;
    out.i32(textTokens);
    for (std::int32_t i = 0; i < textTokens; ++i) {
        // The decoder looks up the blank token " " by its text.
        const std::string token = i == 220 ? std::string(" ") : " w" + std::to_string(i);
        out.i32(std::int32_t(token.size()));
        out.bytes(token);
    }
    const std::int32_t state = shape.state;
    out.tensor("encoder.positional_embedding", {state, shape.audioContext});
    out.matrix("encoder.conv1.weight", {3, shape.mels, state});
    out.tensor("encoder.conv1.bias", {1, state});
    out.matrix("encoder.conv2.weight", {3, state, state});
    out.tensor("encoder.conv2.bias", {1, state});
    out.tensor("encoder.ln_post.weight", {state}, 1.0f);
    out.tensor("encoder.ln_post.bias", {state});
    for (std::int32_t layer = 0; layer < shape.layers; ++layer) {
        writeBlock(out, "encoder.blocks." + std::to_string(layer) + ".", state, false);
    }
    out.tensor("decoder.positional_embedding", {state, shape.textContext});
    out.matrix("decoder.token_embedding.weight", {state, shape.vocabulary});
    out.tensor("decoder.ln.weight", {state}, 1.0f);
    out.tensor("decoder.ln.bias", {state});
    for (std::int32_t layer = 0; layer < shape.layers; ++layer) {
        writeBlock(out, "decoder.blocks." + std::to_string(layer) + ".", state, true);
    }
    return out.good();
}

// A model cut off halfway through its weights, as a broken download leaves it: the header is
// sound, so it offers its languages, but it does not load.
inline bool writeTruncatedModel(const std::filesystem::path& file, const TinyModelShape& shape = {}) {
    if (!writeTinyModel(file, shape)) return false;
    std::error_code error;
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2, error);
    return !error;
}

}  // namespace testing_whisper
