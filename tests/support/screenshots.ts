// Screenshots compared with reference images in the repository. The pixels
// are decoded and compared in the browser's own canvas, so no image library
// is needed. TALLYFERN_UPDATE_SCREENS=1 writes the references afresh.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, dirname } from "node:path";
import type { Page } from "playwright-core";

export interface ScreenDifference {
  /** Pixels whose colour differs by more than the channel tolerance. */
  differing: number;
  total: number;
  sizeMatches: boolean;
}

/** Per-channel difference (0 to 255) below which two pixels count as the same. */
const CHANNEL_TOLERANCE = 24;

/** Compares two PNGs inside the page; both are decoded by the browser. */
export async function comparePngs(page: Page, actual: Buffer, reference: Buffer) {
  return page.evaluate(
    async ([a, b, tolerance]) => {
      const decode = async (base64: string) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d")!;
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const [one, two] = await Promise.all([decode(a), decode(b)]);
      const total = one.width * one.height;
      if (one.width !== two.width || one.height !== two.height)
        return { differing: total, total, sizeMatches: false };
      let differing = 0;
      for (let i = 0; i < one.data.length; i += 4) {
        for (let c = 0; c < 3; c++) {
          if (Math.abs(one.data[i + c] - two.data[i + c]) > tolerance) {
            differing++;
            break;
          }
        }
      }
      return { differing, total, sizeMatches: true };
    },
    [actual.toString("base64"), reference.toString("base64"), CHANNEL_TOLERANCE] as const,
  );
}

/**
 * Takes a screenshot and gives the share of its pixels that differ from the
 * reference at `path` (0 when the reference was rewritten). A differing shot
 * is kept under artifacts/screens to look at.
 */
export async function matchScreenshot(page: Page, path: string): Promise<number> {
  const actual = await page.screenshot({ animations: "disabled", caret: "hide" });
  if (process.env.TALLYFERN_UPDATE_SCREENS === "1") {
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, actual);
    return 0;
  }
  if (!existsSync(path))
    throw new Error(`No reference image ${path}; TALLYFERN_UPDATE_SCREENS=1 writes it`);
  const difference: ScreenDifference = await comparePngs(page, actual, readFileSync(path));
  if (difference.differing > 0) {
    mkdirSync("artifacts/screens", { recursive: true });
    writeFileSync(`artifacts/screens/${basename(path)}`, actual);
  }
  return difference.sizeMatches ? difference.differing / difference.total : 1;
}
