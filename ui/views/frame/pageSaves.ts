// Navigation and the close hook reach the page save registry from here.
export { flushAll, leave, setAsk } from "../controls/pageSaves";
