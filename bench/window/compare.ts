// Two builds of the app side by side with the floor, rounds interleaved: cold
// start to first paint and to the state loaded, and all() of 100,000 changes.
// The same two cold-start steps on the page's own clock (from its navigation
// start) leave out the launch, which both builds share and which varies most.
// Run: TALLYFERN_APP=new TALLYFERN_BASE_APP=old TALLYFERN_FLOOR=floor \
//   xvfb-run -a -s "-screen 0 1280x800x24" npx tsx bench/window/compare.ts
import { resolve } from "node:path";
import { appPath } from "../../tests/window/appDriver";
import { coldStart, floorPath, inApp, inAppWith, launch, median } from "./launch";

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 10);
const base = resolve(process.env.TALLYFERN_BASE_APP ?? "");
const builds = { app: appPath(), base };
// all() runs in the in-page script, so each side reads with its own bundle of it.
const pages = [
  process.env.TALLYFERN_BENCH_PAGE ?? "build/bench-window/page.js",
  process.env.TALLYFERN_BASE_BENCH_PAGE ?? "build/bench-window/page.js",
];
const figures = new Map<string, number[]>();
const record = (name: string, value: number) =>
  figures.set(name, [...(figures.get(name) ?? []), value]);

for (let round = 0; round < ROUNDS; round++) {
  // The order turns each round: whichever launches first after the floor pays more.
  const order = Object.entries(builds);
  if (round % 2 === 1) order.reverse();
  for (const [name, binary] of order) {
    const start = await coldStart(binary);
    record(`${name} first paint`, start.paint);
    record(`${name} state loaded`, start.loaded);
    record(`${name} page: paint`, start.page.paint);
    record(`${name} page: loaded`, start.page.loaded);
  }
  record("floor first paint", (await coldStart(floorPath)).paint);
}
if (process.env.BENCH_LOG !== "0") {
  const sessions = [await launch(builds.app), await launch(builds.base)];
  try {
    for (const session of sessions) await inApp(session, "fillLog", 100_000, 1_000_000);
    for (let round = 0; round < ROUNDS; round++) {
      for (const side of round % 2 ? [1, 0] : [0, 1]) {
        const time = await inAppWith<number>(pages[side]!, sessions[side]!, "readLog");
        record(`${side ? "base" : "app"} all()`, time);
      }
    }
  } finally {
    for (const session of sessions) await session.close();
  }
}
const floor = median(figures.get("floor first paint")!);
const ratio = (name: string, value: number) => {
  if (name.endsWith("all()")) return "";
  if (!name.includes("page:")) return `  ${(value / floor).toFixed(2)}× the floor`;
  const base = median(figures.get(name.replace(/^app/, "base"))!);
  return name.startsWith("app") ? `  ${(value / base).toFixed(2)}× the base` : "";
};
for (const [name, values] of figures) {
  const value = median(values);
  console.log(`${name.padEnd(20)} ${value.toFixed(1).padStart(8)} ms${ratio(name, value)}`);
}
