// Text size: a zoom of the whole web view in five steps, stored per device.
import { hostInvoker, insideHost } from "../../core/hostInvoker";
import { readText, writeText } from "../controls/preferences";
import { STORAGE_KEYS } from "../controls/storageKeys";
import { isCommandKey, type Platform } from "../../core/platform";

export const TEXT_SIZES = [
  { id: "xs", label: "Extra small", percent: 85 },
  { id: "sm", label: "Small", percent: 92 },
  { id: "md", label: "Medium", percent: 100 },
  { id: "lg", label: "Large", percent: 112 },
  { id: "xl", label: "Extra large", percent: 125 },
] as const;

export type TextSizeId = (typeof TEXT_SIZES)[number]["id"];
export type TextSizeStep = "larger" | "smaller" | "reset";

let currentSize: TextSizeId = "md";
const listeners = new Set<(size: TextSizeId) => void>();

export function currentTextSize(): TextSizeId {
  return currentSize;
}

/** Calls `listener` after every applied change; returns the unsubscribe. */
export function onTextSizeChange(listener: (size: TextSizeId) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function readTextSize(): TextSizeId {
  const stored = readText(STORAGE_KEYS.textSize);
  return TEXT_SIZES.find((size) => size.id === stored)?.id ?? "md";
}

function setZoom(size: TextSizeId): void {
  const factor = (TEXT_SIZES.find((entry) => entry.id === size)?.percent ?? 100) / 100;
  if (insideHost()) {
    // A failed zoom leaves the previous one.
    hostInvoker("set_webview_zoom", { zoom: factor }).catch(() => undefined);
  } else {
    document.documentElement.style.setProperty("zoom", factor === 1 ? "" : String(factor));
  }
}

/** At boot: make the stored size current and zoom to it, without storing it again. */
export function loadTextSize(): void {
  currentSize = readTextSize();
  setZoom(currentSize);
}

export function applyTextSize(size: TextSizeId): void {
  currentSize = size;
  writeText(STORAGE_KEYS.textSize, size);
  setZoom(size);
  for (const listener of listeners) listener(size);
}

/** The text-size shortcuts: one step from the current size, then apply. */
export function stepTextSize(step: TextSizeStep): void {
  applyTextSize(steppedTextSize(currentSize, step));
}

export function steppedTextSize(size: TextSizeId, step: TextSizeStep): TextSizeId {
  if (step === "reset") return "md";
  const at = TEXT_SIZES.findIndex((entry) => entry.id === size);
  const next = Math.max(0, Math.min(TEXT_SIZES.length - 1, at + (step === "larger" ? 1 : -1)));
  return TEXT_SIZES[next].id;
}

/** The text-size shortcut a key press means: Cmd/Ctrl with +, - or 0. */
export function textSizeStepOf(
  press: Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "altKey">,
  platform: Platform,
): TextSizeStep | null {
  if (!isCommandKey(press, platform)) return null;
  if (press.key === "=" || press.key === "+") return "larger";
  if (press.key === "-" || press.key === "_") return "smaller";
  if (press.key === "0") return "reset";
  return null;
}

export function isTextSizeKey(
  press: Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "altKey">,
  platform: Platform,
): boolean {
  return textSizeStepOf(press, platform) !== null;
}
