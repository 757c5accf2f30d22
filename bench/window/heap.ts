// What the page's script heap holds with 20,000 tasks and 1,000 pages loaded
// (the memory benchmark's log), read in Chromium, whose heap snapshots WebKit's
// driver cannot take: the heap in use after a collection, then the largest
// kinds of object by their own size. Launched twice on one database, so the
// second start loads from the snapshot the first one saved. Figures only;
// TALLYFERN_HEAP_FILE=prefix also writes both heap snapshots, for Chromium's tools.
// Run: TALLYFERN_BRIDGE=... TALLYFERN_BROWSER_UI=... npx tsx bench/window/heap.ts
import { existsSync, writeFileSync } from "node:fs";
import { buildFixture } from "../domain/fixture";
import { launchChromium, waitForReady } from "../../tests/support/browser";
import { buildBrowserUi } from "../../tests/support/buildBrowserUi";
import { BROWSER_UI_DIR, startTestHost } from "../../tests/support/testHost";
import { openLocalDatabase } from "../../ui/core/localDatabase";

const TOP = 25;
const mib = (bytes: number) => (bytes / 2 ** 20).toFixed(1);

interface HeapSnapshot {
  snapshot: { meta: { node_fields: string[]; node_types: [string[]] } };
  nodes: number[];
  strings: string[];
}

/** Own sizes summed by the object's kind: its constructor, or "(string)", "(array)" and the like. */
function histogram(heap: HeapSnapshot): [string, number, number][] {
  const fields = heap.snapshot.meta.node_fields;
  const types = heap.snapshot.meta.node_types[0];
  const width = fields.length;
  const [typeAt, nameAt, sizeAt] = ["type", "name", "self_size"].map((f) => fields.indexOf(f));
  const sums = new Map<string, [number, number]>();
  for (let i = 0; i < heap.nodes.length; i += width) {
    const type = types[heap.nodes[i + typeAt!]!]!;
    const key =
      type === "object" || type === "closure" || type === "native"
        ? `${type} ${heap.strings[heap.nodes[i + nameAt!]!]}`
        : `(${type})`;
    const sum = sums.get(key) ?? [0, 0];
    sum[0] += heap.nodes[i + sizeAt!]!;
    sum[1] += 1;
    sums.set(key, sum);
  }
  return [...sums].map(([key, [size, count]]) => [key, size, count] as [string, number, number]);
}

if (!existsSync(`${BROWSER_UI_DIR}/index.html`)) buildBrowserUi();
const host = await startTestHost();
const log = await openLocalDatabase(host.bridge.invoke);
const changes = buildFixture().log;
for (let start = 0; start < changes.length; start += 10_000) {
  await log.append(changes.slice(start, start + 10_000));
}
try {
  for (const start of ["from the log", "from the snapshot"]) {
    const browser = await launchChromium();
    try {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      const cdp = await page.context().newCDPSession(page);
      await page.goto(host.url);
      await waitForReady(page);
      // Past the snapshot's save, three seconds after the load.
      await page.waitForTimeout(6000);
      await cdp.send("HeapProfiler.collectGarbage");
      const usage = await cdp.send("Runtime.getHeapUsage");
      const chunks: string[] = [];
      cdp.on("HeapProfiler.addHeapSnapshotChunk", ({ chunk }) => chunks.push(chunk));
      await cdp.send("HeapProfiler.takeHeapSnapshot", { reportProgress: false });
      const text = chunks.join("");
      if (process.env.TALLYFERN_HEAP_FILE)
        writeFileSync(
          `${process.env.TALLYFERN_HEAP_FILE}-${start.split(" ").pop()}.heapsnapshot`,
          text,
        );
      const rows = histogram(JSON.parse(text) as HeapSnapshot);
      rows.sort((a, b) => b[1] - a[1]);
      const total = rows.reduce((sum, row) => sum + row[1], 0);
      const dom = await page.evaluate(() => document.getElementsByTagName("*").length);
      console.log(
        `${start}: heap used ${mib(usage.usedSize)} MiB of ${mib(usage.totalSize)}; ` +
          `snapshot ${mib(total)} MiB; ${dom} elements`,
      );
      for (const [key, size, count] of rows.slice(0, TOP)) {
        console.log(`  ${mib(size).padStart(7)} MiB ${String(count).padStart(8)}  ${key}`);
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  await host.close();
}
