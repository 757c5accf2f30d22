// Keys typed while the field they are meant for is still coming (a new page's
// title, a description editor being loaded) are held, kept from whatever had
// the focus (a button that would press again, or a single-key shortcut), and
// handed to that field when it opens.

const HOLD_MAX_MS = 2000;

let held: string[] | null = null;
let stopHolding: (() => void) | null = null;

function isHeld(event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return false;
  return event.key === "Enter" || [...event.key].length === 1;
}

/** Starts holding typed characters and Enter; returns the function that drops them. */
export function holdKeys(): () => void {
  dropHeldKeys();
  const keys: string[] = [];
  const onKeyDown = (event: KeyboardEvent) => {
    if (!isHeld(event)) return;
    event.preventDefault();
    event.stopPropagation();
    keys.push(event.key === "Enter" ? "\n" : event.key);
  };
  window.addEventListener("keydown", onKeyDown, true);
  // A page that never opens must not keep the keys from the rest of the app.
  const timer = setTimeout(dropHeldKeys, HOLD_MAX_MS);
  held = keys;
  stopHolding = () => {
    clearTimeout(timer);
    window.removeEventListener("keydown", onKeyDown, true);
  };
  return dropHeldKeys;
}

/** The lines typed so far (Enter starts the next), and holding ends. */
export function takeHeldLines(): string[] {
  const keys = held ?? [];
  dropHeldKeys();
  return keys.length === 0 ? [] : keys.join("").split("\n");
}

function dropHeldKeys(): void {
  stopHolding?.();
  stopHolding = null;
  held = null;
}
