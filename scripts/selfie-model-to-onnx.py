#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Converts the selfie-segmentation landscape model (a TensorFlow Lite flatbuffer) into an ONNX
graph that OpenCV's dnn module runs, and embeds it as a C++ source.

The model is small and uses a handful of operators (convolutions, squeeze-and-excite blocks,
bilinear upsampling and one transposed convolution), so the flatbuffer is read here directly
instead of through TensorFlow. Its float16 weights become float32; NHWC becomes NCHW.

    selfie-model-to-onnx.py MODEL.tflite --onnx OUT.onnx [--cpp OUT.cpp]
                            [--reference IN.f32 OUT.f32]

--reference writes a fixed test input (NCHW, 1x3x144x256 float32) and what a plain NumPy run of
the TensorFlow Lite graph (NHWC, no ONNX involved) gives for it (1x1x144x256), so a test can hold
the converted graph to the original one.
"""

import argparse
import math
import struct
import sys

import numpy as np


# ---- flatbuffer reading ----------------------------------------------------------------------

class Table:
    def __init__(self, data, pos):
        self.data = data
        self.pos = pos
        self.vtable = pos - struct.unpack_from("<i", data, pos)[0]
        self.vtable_size = struct.unpack_from("<H", data, self.vtable)[0]

    def _offset(self, field):
        at = 4 + 2 * field
        if at >= self.vtable_size:
            return 0
        return struct.unpack_from("<H", self.data, self.vtable + at)[0]

    def scalar(self, field, fmt, default=0):
        offset = self._offset(field)
        return struct.unpack_from("<" + fmt, self.data, self.pos + offset)[0] if offset else default

    def _target(self, field):
        offset = self._offset(field)
        if not offset:
            return None
        at = self.pos + offset
        return at + struct.unpack_from("<I", self.data, at)[0]

    def table(self, field):
        at = self._target(field)
        return Table(self.data, at) if at is not None else None

    def vector(self, field, fmt):
        at = self._target(field)
        if at is None:
            return []
        count = struct.unpack_from("<I", self.data, at)[0]
        return list(struct.unpack_from("<%d%s" % (count, fmt), self.data, at + 4))

    def raw(self, field):
        at = self._target(field)
        if at is None:
            return b""
        count = struct.unpack_from("<I", self.data, at)[0]
        return self.data[at + 4:at + 4 + count]

    def tables(self, field):
        at = self._target(field)
        if at is None:
            return []
        count = struct.unpack_from("<I", self.data, at)[0]
        items = []
        for k in range(count):
            element = at + 4 + 4 * k
            items.append(Table(self.data, element + struct.unpack_from("<I", self.data, element)[0]))
        return items

    def string(self, field):
        return self.raw(field).decode()


# Operator codes and enums of the TensorFlow Lite schema that this model uses.
ADD, CONV_2D, DEPTHWISE_CONV_2D, DEQUANTIZE, LOGISTIC, MUL, RELU = 0, 3, 4, 6, 14, 18, 19
RESIZE_BILINEAR, CUSTOM, MEAN, HARD_SWISH = 23, 32, 40, 117
FLOAT32, FLOAT16, INT32 = 0, 1, 2
SAME, VALID = 0, 1
TRANSPOSE_CONV_BIAS = "Convolution2DTransposeBias"


class Op:
    def __init__(self, kind, inputs, outputs, **options):
        self.kind = kind
        self.inputs = inputs
        self.outputs = outputs
        self.options = options


def plain_stride(options, stride_w, stride_h, *dilations):
    """The stride of a convolution's options, which must be the same both ways and undilated."""
    stride = options.scalar(stride_w, "i")
    if options.scalar(stride_h, "i") != stride or any(options.scalar(d, "i", 1) != 1 for d in dilations):
        raise SystemExit("only convolutions with square strides and no dilation are known")
    return stride


def read_model(path):
    """The graph as (ops, constants, input name, output name, tensor shapes), constants already
    dequantized to float32 (NHWC layouts as stored)."""
    data = open(path, "rb").read()
    if data[4:8] != b"TFL3":
        raise SystemExit(f"{path}: not a TensorFlow Lite model")
    model = Table(data, struct.unpack_from("<I", data, 0)[0])
    codes = []
    for code in model.tables(1):
        codes.append((max(code.scalar(0, "b"), code.scalar(3, "i")), code.string(1)))
    buffers = model.tables(4)
    graph = model.tables(2)[0]
    tensors = graph.tables(0)
    names = [t.string(3) for t in tensors]
    shapes = [t.vector(0, "i") for t in tensors]

    constants = {}
    for index, tensor in enumerate(tensors):
        payload = buffers[tensor.scalar(2, "I")].raw(0)
        if not payload:
            continue
        dtype = {FLOAT32: "<f4", FLOAT16: "<f2", INT32: "<i4"}[tensor.scalar(1, "b")]
        constants[names[index]] = np.frombuffer(payload, dtype=dtype).reshape(shapes[index])

    ops = []
    for op in graph.tables(3):
        code, custom = codes[op.scalar(0, "I")]
        ins = [names[i] for i in op.vector(1, "i") if i >= 0]
        outs = [names[i] for i in op.vector(2, "i")]
        options = op.table(4)
        if code == DEQUANTIZE:
            constants[outs[0]] = constants[ins[0]].astype(np.float32)
        elif code == CONV_2D:
            ops.append(Op("conv", ins, outs, padding=options.scalar(0, "b"), stride=plain_stride(options, 1, 2, 4, 5),
                          activation=options.scalar(3, "b")))
        elif code == DEPTHWISE_CONV_2D:
            if options.scalar(3, "i", 1) != 1:
                raise SystemExit("only depthwise convolutions with one output per channel are known")
            ops.append(Op("depthwise", ins, outs, padding=options.scalar(0, "b"),
                          stride=plain_stride(options, 1, 2, 5, 6), activation=options.scalar(4, "b")))
        elif code == ADD:
            ops.append(Op("add", ins, outs, activation=options.scalar(0, "b") if options else 0))
        elif code == MUL:
            ops.append(Op("mul", ins, outs, activation=options.scalar(0, "b") if options else 0))
        elif code == MEAN:
            axes = [int(a) for a in constants[ins[1]]]
            if axes != [1, 2] or not options.scalar(0, "b"):
                raise SystemExit(f"MEAN over {axes}: only a kept spatial mean is known")
            ops.append(Op("mean", ins[:1], outs))
        elif code == RESIZE_BILINEAR:
            size = [int(v) for v in constants[ins[1]]]
            if options.scalar(2, "b"):
                raise SystemExit("corner-aligned bilinear resizing is not known to the converter")
            ops.append(Op("resize", ins[:1], outs, size=size, half_pixel=options.scalar(3, "b")))
        elif code == HARD_SWISH:
            ops.append(Op("hardswish", ins, outs))
        elif code == RELU:
            ops.append(Op("relu", ins, outs))
        elif code == LOGISTIC:
            ops.append(Op("sigmoid", ins, outs))
        elif code == CUSTOM and custom == TRANSPOSE_CONV_BIAS:
            padding, stride_w, stride_h = struct.unpack_from("<3i", op.raw(5))
            if stride_w != stride_h:
                raise SystemExit("transposed convolution with unequal strides")
            # The custom options hold the kernel's own padding enum: 1 same, 2 valid.
            ops.append(Op("deconv", ins, outs, padding=SAME if padding == 1 else VALID, stride=stride_w))
        else:
            raise SystemExit(f"operator {code} {custom!r} is not known to the converter")
        if code != DEQUANTIZE and ops[-1].options.get("activation", 0):
            raise SystemExit(f"fused activation {ops[-1].options['activation']} is not known to the converter")

    return ops, constants, names[graph.vector(1, "i")[0]], names[graph.vector(2, "i")[0]], dict(zip(names, shapes))


def same_padding(size, kernel, stride):
    """TensorFlow's 'same' padding: (before, after), the odd pixel after."""
    out = math.ceil(size / stride)
    total = max((out - 1) * stride + kernel - size, 0)
    return total // 2, total - total // 2


# ---- the NumPy run (NHWC, as the model is stored) ----------------------------------------------

def np_conv(x, weights, bias, stride, padding, groups):
    """x NHWC, weights [out, kh, kw, in/groups]."""
    n, h, w, c = x.shape
    _, kh, kw, _ = weights.shape
    out_c = c if groups > 1 else weights.shape[0]
    if padding == SAME:
        pt, pb = same_padding(h, kh, stride)
        pl, pr = same_padding(w, kw, stride)
    else:
        pt = pb = pl = pr = 0
    x = np.pad(x, ((0, 0), (pt, pb), (pl, pr), (0, 0)))
    oh = (x.shape[1] - kh) // stride + 1
    ow = (x.shape[2] - kw) // stride + 1
    result = np.zeros((n, oh, ow, out_c), dtype=np.float64)
    for i in range(kh):
        for j in range(kw):
            patch = x[:, i:i + stride * oh:stride, j:j + stride * ow:stride, :].astype(np.float64)
            if groups == 1:
                result += patch @ weights[:, i, j, :].T.astype(np.float64)
            else:
                result += patch * weights[0, i, j, :].astype(np.float64)
    return (result + bias).astype(np.float32)


def np_resize(x, size, half_pixel):
    n, h, w, c = x.shape
    oh, ow = size

    def axis(out, inp):
        scale = inp / out
        coords = (np.arange(out) + 0.5) * scale - 0.5 if half_pixel else np.arange(out) * scale
        coords = np.maximum(coords, 0)
        low = np.minimum(np.floor(coords).astype(int), inp - 1)
        high = np.minimum(low + 1, inp - 1)
        return low, high, coords - low

    y0, y1, fy = axis(oh, h)
    x0, x1, fx = axis(ow, w)
    fy = fy[None, :, None, None]
    fx = fx[None, None, :, None]
    top = x[:, y0][:, :, x0] * (1 - fx) + x[:, y0][:, :, x1] * fx
    bottom = x[:, y1][:, :, x0] * (1 - fx) + x[:, y1][:, :, x1] * fx
    return (top * (1 - fy) + bottom * fy).astype(np.float32)


def np_deconv(x, weights, bias, stride):
    """Transposed convolution whose kernel equals its stride: every input pixel paints its own
    block. weights [out, kh, kw, in]."""
    n, h, w, c = x.shape
    out_c, kh, kw, _ = weights.shape
    if kh != stride or kw != stride:
        raise SystemExit("only a transposed convolution with kernel = stride is known")
    result = np.zeros((n, h * kh, w * kw, out_c), dtype=np.float64)
    for i in range(kh):
        for j in range(kw):
            result[:, i::kh, j::kw, :] = x.astype(np.float64) @ weights[:, i, j, :].T.astype(np.float64)
    return (result + bias).astype(np.float32)


def run_numpy(ops, constants, input_name, output_name, image_nhwc):
    values = dict(constants)
    values[input_name] = image_nhwc
    for op in ops:
        a = values[op.inputs[0]]
        if op.kind in ("conv", "depthwise"):
            weights = values[op.inputs[1]]
            groups = a.shape[3] if op.kind == "depthwise" else 1
            r = np_conv(a, weights, values[op.inputs[2]], op.options["stride"], op.options["padding"], groups)
        elif op.kind == "add":
            r = a + values[op.inputs[1]]
        elif op.kind == "mul":
            r = a * values[op.inputs[1]]
        elif op.kind == "mean":
            r = a.mean(axis=(1, 2), keepdims=True, dtype=np.float64).astype(np.float32)
        elif op.kind == "resize":
            r = np_resize(a, op.options["size"], op.options["half_pixel"])
        elif op.kind == "hardswish":
            r = a * np.clip(a + 3, 0, 6) / 6
        elif op.kind == "relu":
            r = np.maximum(a, 0)
        elif op.kind == "sigmoid":
            r = 1 / (1 + np.exp(-a.astype(np.float64)))
        elif op.kind == "deconv":
            r = np_deconv(a, values[op.inputs[1]], values[op.inputs[2]], op.options["stride"])
        values[op.outputs[0]] = np.asarray(r, dtype=np.float32)
    return values[output_name]


# ---- the ONNX graph (NCHW) ------------------------------------------------------------------

def to_onnx(ops, constants, input_name, output_name, shapes):
    import onnx
    from onnx import TensorProto, helper, numpy_helper

    nodes = []
    initializers = []
    made = set()

    def constant(name, array):
        if name not in made:
            made.add(name)
            initializers.append(numpy_helper.from_array(np.ascontiguousarray(array), name))
        return name

    for k, op in enumerate(ops):
        a = op.inputs[0]
        out = op.outputs[0]
        if op.kind in ("conv", "depthwise"):
            weights = constants[op.inputs[1]]
            _, h, w, c = shapes[a]
            if op.kind == "conv":
                kernel = weights.transpose(0, 3, 1, 2)  # [out, in, kh, kw]
                groups = 1
            else:
                kernel = weights.transpose(3, 0, 1, 2)  # [c, 1, kh, kw]
                groups = c
            kh, kw = kernel.shape[2], kernel.shape[3]
            stride = op.options["stride"]
            if op.options["padding"] == SAME:
                pt, pb = same_padding(h, kh, stride)
                pl, pr = same_padding(w, kw, stride)
            else:
                pt = pb = pl = pr = 0
            source = a
            if (pt, pl) != (pb, pr):
                # TensorFlow pads the odd pixel after: an explicit zero pad keeps every runtime
                # to the same pixels.
                source = f"{out}/padded"
                nodes.append(helper.make_node("Pad", [a, constant(f"{out}/pads", np.array(
                    [0, 0, pt, pl, 0, 0, pb, pr], dtype=np.int64))], [source], mode="constant"))
                pt = pb = pl = pr = 0
            nodes.append(helper.make_node(
                "Conv", [source, constant(op.inputs[1] + "/nchw", kernel.astype(np.float32)),
                         constant(op.inputs[2], constants[op.inputs[2]].astype(np.float32))],
                [out], kernel_shape=[kh, kw], strides=[stride, stride], pads=[pt, pl, pb, pr], group=groups))
        elif op.kind in ("add", "mul"):
            nodes.append(helper.make_node("Add" if op.kind == "add" else "Mul", op.inputs, [out]))
        elif op.kind == "mean":
            nodes.append(helper.make_node("GlobalAveragePool", [a], [out]))
        elif op.kind == "resize":
            _, h, w, _ = shapes[a]
            oh, ow = op.options["size"]
            mode = "half_pixel" if op.options["half_pixel"] else "asymmetric"
            nodes.append(helper.make_node(
                "Resize", [a, constant("empty_roi", np.array([], dtype=np.float32)),
                           constant(f"{out}/scales", np.array([1, 1, oh / h, ow / w], dtype=np.float32))],
                [out], mode="linear", coordinate_transformation_mode=mode))
        elif op.kind == "hardswish":
            gate = f"{out}/gate"
            nodes.append(helper.make_node("HardSigmoid", [a], [gate], alpha=1 / 6, beta=0.5))
            nodes.append(helper.make_node("Mul", [a, gate], [out]))
        elif op.kind == "relu":
            nodes.append(helper.make_node("Relu", [a], [out]))
        elif op.kind == "sigmoid":
            nodes.append(helper.make_node("Sigmoid", [a], [out]))
        elif op.kind == "deconv":
            weights = constants[op.inputs[1]]  # [out, kh, kw, in]
            kernel = weights.transpose(3, 0, 1, 2)  # [in, out, kh, kw]
            stride = op.options["stride"]
            nodes.append(helper.make_node(
                "ConvTranspose", [a, constant(op.inputs[1] + "/nchw", kernel.astype(np.float32)),
                                  constant(op.inputs[2], constants[op.inputs[2]].astype(np.float32))],
                [out], kernel_shape=list(kernel.shape[2:]), strides=[stride, stride]))

    def nchw(name):
        n, h, w, c = shapes[name]
        return helper.make_tensor_value_info(name, TensorProto.FLOAT, [n, c, h, w])

    graph = helper.make_graph(nodes, "selfie_segmentation_landscape", [nchw(input_name)], [nchw(output_name)],
                              initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)],
                              producer_name="kestrelcapture")
    model.ir_version = 7
    onnx.checker.check_model(model)
    return model.SerializeToString()


def reference_input():
    """A fixed picture-like input in [0, 1]: smooth gradients, a bright disc and a little noise."""
    rng = np.random.default_rng(20230205)
    y, x = np.mgrid[0:144, 0:256].astype(np.float32)
    disc = ((x - 128) ** 2 + (y - 60) ** 2 < 35 ** 2).astype(np.float32)
    channels = [x / 255, y / 143, 0.3 + 0.5 * disc]
    image = np.stack(channels, axis=-1)[None] + rng.uniform(-0.05, 0.05, (1, 144, 256, 3))
    return np.clip(image, 0, 1).astype(np.float32)


def write_cpp(path, payload):
    lines = ["// Generated by scripts/selfie-model-to-onnx.py from the selfie-segmentation model: the ONNX",
             "// graph that platform/linux/SelfieSegmentationModel.h hands out.",
             "#include <span>", "", "namespace platform {", "",
             "std::span<const unsigned char> selfieSegmentationModel();", "",
             "namespace {", "alignas(16) const unsigned char kOnnx[] = {"]
    for start in range(0, len(payload), 32):
        lines.append("    " + ",".join(str(b) for b in payload[start:start + 32]) + ",")
    lines += ["};", "}  // namespace", "",
              "std::span<const unsigned char> selfieSegmentationModel() { return {kOnnx, sizeof kOnnx}; }", "",
              "}  // namespace platform", ""]
    with open(path, "w") as out:
        out.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("model")
    parser.add_argument("--onnx", required=True)
    parser.add_argument("--cpp")
    parser.add_argument("--reference", nargs=2, metavar=("INPUT", "OUTPUT"))
    args = parser.parse_args()

    ops, constants, input_name, output_name, shapes = read_model(args.model)
    if shapes[input_name] != [1, 144, 256, 3]:
        raise SystemExit(f"unexpected model input {shapes[input_name]}")
    payload = to_onnx(ops, constants, input_name, output_name, shapes)
    with open(args.onnx, "wb") as out:
        out.write(payload)
    if args.cpp:
        write_cpp(args.cpp, payload)
    if args.reference:
        image = reference_input()
        result = run_numpy(ops, constants, input_name, output_name, image)
        image.transpose(0, 3, 1, 2).astype("<f4").tofile(args.reference[0])
        result.transpose(0, 3, 1, 2).astype("<f4").tofile(args.reference[1])


if __name__ == "__main__":
    sys.exit(main())
