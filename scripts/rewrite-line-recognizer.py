#!/usr/bin/python3
"""Rewrites PP-OCRv4's ONNX line recogniser into a graph OpenCV's DNN module (4.6) imports and
runs at any input width: one line at a time (batch 1), its height fixed at 48 pixels.

Usage: rewrite-line-recognizer.py IN.onnx OUT.onnx

As exported, the graph computes the target shapes of its Reshape nodes from the shapes of its
tensors (Shape, Slice, Cast, Concat), which OpenCV cannot import when a dimension is dynamic,
and would freeze at the width it was imported with. Each such Reshape is given a constant target
instead, with -1 in the place of the dimension that follows the width; the shape computations
left unused go, and the Constant nodes become initializers. The layer norms (over the channels of
a [batch, steps, channels] tensor) are rewritten too: their means (ReduceMean over the last axis,
which OpenCV imports as a reshape frozen at the import's width) become a MatMul by a column of
1/channels, and their scales (a Mul by a vector over the channels) are told their axis, which
OpenCV's importer would otherwise take as the second.
"""
import sys

import onnx
from onnx import helper, numpy_helper, shape_inference
import numpy


def constant_values(graph):
    return {node.output[0]: numpy_helper.to_array(node.attribute[0].t)
            for node in graph.node if node.op_type == "Constant"}


def inferred_shapes(model, width):
    """The shapes of the tensors of model with an input width pixels wide."""
    wider = onnx.ModelProto()
    wider.CopyFrom(model)
    wider.graph.input[0].type.tensor_type.shape.dim[3].dim_value = width
    values = shape_inference.infer_shapes(wider).graph.value_info
    return {value.name: [d.dim_value for d in value.type.tensor_type.shape.dim] for value in values}


def rewrite(model):
    graph = model.graph
    constants = constant_values(graph)
    producers = {output: node for node in graph.node for output in node.output}

    def traced(name):
        """The target of a Reshape: a list of ints, with (tensor, index) where it follows a
        dimension of a tensor's shape."""
        node = producers[name]
        if node.op_type == "Concat":
            return [value for part in node.input for value in traced(part)]
        if node.op_type == "Cast" and node.input[0] in constants:
            return [int(v) for v in constants[node.input[0]].reshape(-1)]
        if node.op_type == "Constant":
            return [int(v) for v in constants[name].reshape(-1)]
        if node.op_type == "Cast":
            return traced(node.input[0])
        shape = producers[node.input[0]] if node.op_type == "Slice" else None
        if shape is not None and shape.op_type == "Cast":
            shape = producers[shape.input[0]]
        if shape is not None and shape.op_type == "Shape":
            attributes = {a.name: helper.get_attribute_value(a) for a in node.attribute}
            tensor = shape.input[0]
            return [(tensor, i) for i in range(attributes["starts"][0], attributes["ends"][0])]
        sys.exit(f"unexpected shape computation {node.op_type} of {name}")

    reshapes = 0
    for node in graph.node:
        if node.op_type != "Reshape" or node.input[1] in constants:
            continue
        target = traced(node.input[1])
        # The batch is one line; a dimension of the reshaped tensor's own shape in the same place
        # is copied (0); the one left to follow another tensor's shape is the width's.
        target = [1 if i == 0 else value for i, value in enumerate(target)]
        target = [0 if value == (node.input[0], i) else value for i, value in enumerate(target)]
        unknown = [i for i, value in enumerate(target) if isinstance(value, tuple)]
        if len(unknown) > 1 or (not unknown and -1 not in target):
            sys.exit(f"unexpected Reshape target {target} of {node.output[0]}")
        if unknown:
            target[unknown[0]] = -1
        name = node.output[0] + ".target"
        graph.initializer.append(numpy_helper.from_array(numpy.array(target, numpy.int64), name))
        node.input[1] = name
        reshapes += 1

    for node in graph.node:
        if node.op_type == "Constant":
            graph.initializer.append(numpy_helper.from_array(
                numpy_helper.to_array(node.attribute[0].t), node.output[0]))
    kept = [node for node in graph.node if node.op_type != "Constant"]

    # Drops the nodes whose outputs nothing reads any more.
    while True:
        read = {name for node in kept for name in node.input} | {o.name for o in graph.output}
        alive = [node for node in kept if any(output in read for output in node.output)]
        if len(alive) == len(kept):
            break
        kept = alive
    read = {name for node in kept for name in node.input}
    initializers = [i for i in graph.initializer if i.name in read]
    del graph.initializer[:]
    graph.initializer.extend(initializers)
    del graph.node[:]
    graph.node.extend(kept)

    layer_norms = 0
    for node in graph.node:
        if (node.op_type == "Mul" and node.input[0].startswith("p2o.Div.")
                and node.input[1].startswith("layer_norm")):
            node.attribute.append(helper.make_attribute("axis", 2))
            layer_norms += 1

    shape = graph.input[0].type.tensor_type.shape
    shape.dim[0].dim_value = 1
    shape.dim[3].dim_value = 320
    narrow = inferred_shapes(model, 320)
    wide = inferred_shapes(model, 640)
    channels = {name: dims[-1] for name, dims in narrow.items()}
    squeezes = 0
    for node in graph.node:
        if node.op_type != "Squeeze":
            continue
        # OpenCV imports a Squeeze as a reshape to the shape it had at the import's width.
        target = [-1 if a != b else a for a, b in zip(narrow[node.output[0]], wide[node.output[0]])]
        if target.count(-1) > 1 or 0 in target:
            sys.exit(f"unexpected Squeeze {node.name} to {target}")
        name = node.output[0] + ".target"
        graph.initializer.append(numpy_helper.from_array(numpy.array(target, numpy.int64), name))
        node.op_type = "Reshape"
        node.input.append(name)
        del node.attribute[:]
        squeezes += 1
    means = 0
    for node in graph.node:
        if node.op_type != "ReduceMean":
            continue
        attributes = {a.name: helper.get_attribute_value(a) for a in node.attribute}
        count = channels.get(node.input[0], 0)
        if attributes.get("axes") != [-1] or attributes.get("keepdims", 1) != 1 or count <= 0:
            sys.exit(f"unexpected ReduceMean {node.name}")
        column = node.output[0] + ".column"
        graph.initializer.append(numpy_helper.from_array(
            numpy.full((count, 1), 1.0 / count, numpy.float32), column))
        node.op_type = "MatMul"
        node.input.append(column)
        del node.attribute[:]
        means += 1
    if (reshapes, squeezes, layer_norms, means) != (6, 7, 5, 10):
        sys.exit(f"unexpected graph: {reshapes} reshapes, {squeezes} squeezes, "
                 f"{layer_norms} layer norms, {means} means")
    return model


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    onnx.save(rewrite(onnx.load(sys.argv[1])), sys.argv[2])
