// Entry of the fake bridge bundle that the browser tests inject into the page.
export { DEMO_PASSWORD, DEMO_USER, installFakeBridge } from "../test/fakeBridge";
