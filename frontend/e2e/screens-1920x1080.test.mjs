// Every screen at 1920x1080; the walk is in screens.mjs.
import { checkScreensAt } from "./screens.mjs";

checkScreensAt({ width: 1920, height: 1080 });
