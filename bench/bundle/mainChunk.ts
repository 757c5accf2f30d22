// What the first screen loads: builds the interface with source maps into a
// temporary directory and reports the entry chunk (which paints the skeleton),
// its stylesheet and the frame's chunk, raw and gzipped, with the bytes of the
// frame's chunk that come from each part of ui/.
// Run: npx tsx bench/bundle/mainChunk.ts
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { SourceMapConsumer } from "source-map-js";

/** Where the bytes of a source file are counted. */
const PARTS: [string, RegExp][] = [
  ["description editor and task editor", /ui\/views\/(description|editor)\//],
  ["libraries", /node_modules\//],
  ["rest of ui/", /ui\//],
];

const kB = (bytes: number) => `${(bytes / 1000).toFixed(1)} kB`;

function sizes(path: string): string {
  const content = readFileSync(path);
  return `${kB(content.length)} (${kB(gzipSync(content, { level: 9 }).length)} gzip)`;
}

function bytesByPart(code: string, map: SourceMapConsumer): Map<string, number> {
  const parts = new Map<string, number>();
  let previous: { line: number; column: number; source: string } | null = null;
  map.eachMapping((mapping) => {
    if (previous && previous.line === mapping.generatedLine) {
      const part = PARTS.find(([, pattern]) => pattern.test(previous!.source))?.[0] ?? "other";
      parts.set(part, (parts.get(part) ?? 0) + mapping.generatedColumn - previous.column);
    }
    previous = {
      line: mapping.generatedLine,
      column: mapping.generatedColumn,
      source: String(mapping.source),
    };
  });
  const counted = [...parts.values()].reduce((sum, n) => sum + n, 0);
  parts.set("unmapped", code.length - counted);
  return parts;
}

const out = mkdtempSync(join(tmpdir(), "tallyfern-bundle-"));
try {
  execFileSync("npx", ["vite", "build", "--logLevel", "error", "--sourcemap", "--outDir", out], {
    stdio: "inherit",
  });
  const html = readFileSync(join(out, "index.html"), "utf8");
  const entry = html.match(/<script[^>]*src="\.\/([^"]+\.js)"/)?.[1];
  const style = html.match(/<link[^>]*rel="stylesheet"[^>]*href="\.\/([^"]+\.css)"/)?.[1];
  if (!entry || !style) throw new Error("index.html names no entry chunk or stylesheet");
  console.log(`entry chunk ${sizes(join(out, entry))}`);
  console.log(`stylesheet  ${sizes(join(out, style))}`);
  // The entry paints the skeleton and imports the frame's chunk, which the first screen waits for.
  const entryCode = readFileSync(join(out, entry), "utf8");
  const frame = entryCode.match(/"\.\/(render-[^"]+\.js)"/)?.[1];
  if (!frame) throw new Error("the entry chunk imports no frame chunk");
  const script = join("assets", frame);
  console.log(`frame chunk ${sizes(join(out, script))}`);
  const frameStyle = entryCode.match(/"\.\/(render-[^"]+\.css)"/)?.[1];
  if (frameStyle) console.log(`its styles  ${sizes(join(out, "assets", frameStyle))}`);
  const code = readFileSync(join(out, script), "utf8");
  const map = new SourceMapConsumer(JSON.parse(readFileSync(join(out, `${script}.map`), "utf8")));
  const parts = bytesByPart(code, map);
  for (const [part, bytes] of parts) console.log(`  ${kB(bytes)}  ${part}`);
  const editors = parts.get(PARTS[0][0]) ?? 0;
  const share = (100 * editors) / (code.length - editors);
  console.log(`the editors add ${share.toFixed(1)} % to the frame chunk without them`);
} finally {
  rmSync(out, { recursive: true, force: true });
}
