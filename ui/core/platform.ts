// Which desktop the page runs on; fixed for the life of the page.

export type Platform = "mac" | "other";

export function detectPlatform(
  nav: Pick<Navigator, "platform" | "userAgent"> = navigator,
): Platform {
  return /mac/i.test(`${nav.platform} ${nav.userAgent}`) ? "mac" : "other";
}
