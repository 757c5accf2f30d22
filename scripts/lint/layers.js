// An ESLint rule that keeps the interface's folders in one direction: a file
// may import from its own folder and from the layers below it, never from a
// layer above or from another folder of its own layer. That leaves no room
// for a cycle between folders.
import path from "node:path";

/** The folder under `root` that holds `file`, as listed in `layers`, or null. */
function folderOf(file, root, folders) {
  const relative = path.relative(root, file).split(path.sep).join("/");
  if (relative.startsWith("..")) return null;
  let found = null;
  for (const folder of folders) {
    const inside = relative === folder || relative.startsWith(`${folder}/`);
    if (inside && (found === null || folder.length > found.length)) found = folder;
  }
  return found;
}

export const layers = {
  meta: {
    type: "problem",
    docs: { description: "Imports go down the interface's layers, never up or sideways" },
    schema: [
      {
        type: "object",
        properties: {
          root: { type: "string" },
          /** Top first; each entry is one folder or a list of peers. */
          layers: {
            type: "array",
            items: { anyOf: [{ type: "string" }, { type: "array", items: { type: "string" } }] },
          },
        },
        required: ["root", "layers"],
        additionalProperties: false,
      },
    ],
    messages: {
      upward:
        "{{from}} may not import from {{to}}, a layer above it (see the order in eslint.config.js).",
      sideways: "{{from}} may not import from {{to}}: they are peers in one layer.",
    },
  },
  create(context) {
    const options = context.options[0];
    const root = path.resolve(context.cwd, options.root);
    const depth = new Map();
    options.layers.forEach((entry, index) => {
      for (const folder of [entry].flat()) depth.set(folder, index);
    });
    const folders = [...depth.keys()];
    const from = folderOf(context.filename, root, folders);
    if (from === null) return {};

    function check(source) {
      if (!source || typeof source.value !== "string" || !source.value.startsWith(".")) return;
      const target = path.resolve(path.dirname(context.filename), source.value);
      const to = folderOf(target, root, folders);
      if (to === null || to === from) return;
      const [a, b] = [depth.get(from), depth.get(to)];
      if (b > a) return;
      context.report({
        node: source,
        messageId: a === b ? "sideways" : "upward",
        data: { from, to },
      });
    }

    return {
      ImportDeclaration: (node) => check(node.source),
      ExportNamedDeclaration: (node) => check(node.source),
      ExportAllDeclaration: (node) => check(node.source),
      ImportExpression: (node) => check(node.source),
    };
  },
};

export default { rules: { layers } };
