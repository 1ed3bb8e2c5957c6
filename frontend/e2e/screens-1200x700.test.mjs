// Every screen at 1200x700; the walk is in screens.mjs.
import { checkScreensAt } from "./screens.mjs";

checkScreensAt({ width: 1200, height: 700 });
