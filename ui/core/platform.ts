// Which desktop the page runs on; fixed for the life of the page.

export type Platform = "mac" | "other";

export function detectPlatform(
  nav: Pick<Navigator, "platform" | "userAgent"> = navigator,
): Platform {
  return /mac/i.test(`${nav.platform} ${nav.userAgent}`) ? "mac" : "other";
}

/** The platform's command modifier alone: Command on a Mac, Control elsewhere. */
export function isCommandKey(
  press: Pick<KeyboardEvent, "metaKey" | "ctrlKey" | "altKey">,
  platform: Platform,
): boolean {
  if (press.altKey) return false;
  return platform === "mac" ? press.metaKey && !press.ctrlKey : press.ctrlKey && !press.metaKey;
}
