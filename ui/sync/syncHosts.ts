// Build configuration: the maker's hosted sync endpoint and the fixed domain
// of private-network (Tailscale) host names; the host's allow-list uses the same.

declare const __HOSTED_SYNC_HOST__: string;
declare const __PRIVATE_NETWORK_DOMAIN__: string;

export const HOSTED_SYNC_HOST = __HOSTED_SYNC_HOST__;
export const PRIVATE_NETWORK_DOMAIN = __PRIVATE_NETWORK_DOMAIN__;
