// The one language menu of the interface: opening another closes the first.

export interface LanguageMenuRequest {
  anchor: HTMLElement;
  /** The language id the block has now. */
  current: string;
  choose(id: string): void;
  returnFocus(): void;
}

export interface OpenLanguageMenu extends LanguageMenuRequest {
  /** Tells one opening from the next. */
  serial: number;
}

let open: OpenLanguageMenu | null = null;
let openings = 0;
const listeners = new Set<() => void>();

function changed(): void {
  for (const listener of listeners) listener();
}

export function openLanguageMenu(request: LanguageMenuRequest): void {
  openings += 1;
  open = { ...request, serial: openings };
  changed();
}

export function closeLanguageMenu(): void {
  if (open === null) return;
  open = null;
  changed();
}

export function openLanguageMenuRequest(): OpenLanguageMenu | null {
  return open;
}

export function subscribeLanguageMenu(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
