// Spreads a fresh sign-in or refresh over the page's storage and the program.
import { errorText, invoke, loadStore } from "../bridge/bridge";
import { authDataFrom, loginStatusUser, storedUserFrom } from "../state/records";
import { KEYS, STORE_FILE, removeKeys, writeText } from "../state/storage";
import { setAccessToken } from "./accessToken";
import { usableLifetime, type AuthResult } from "./authService";

/** Never throws: a failing step is logged and ends the routine, earlier steps stay done. */
export async function updateAllStorageLayers(result: AuthResult): Promise<void> {
  try {
    if (!result.user) throw new Error("reply carries no user");
    const expiry = Date.now() + usableLifetime(result.expiresIn) * 1000;
    const user = storedUserFrom(result.user);
    setAccessToken(result.accessToken);

    const store = await loadStore(STORE_FILE);
    await store.set("expiry", expiry);
    await store.set("user", user);
    await store.save();

    writeText(KEYS.tokenExpiresAt, String(expiry));
    writeText(KEYS.authData, JSON.stringify(authDataFrom(user)));

    await invoke("set_login_status", { value: true, user: loginStatusUser(user, result.accessToken) });
    await invoke("set_access_token", { accessToken: result.accessToken });
  } catch (error) {
    console.error("❌ Failed to update some storage layers:", errorText(error));
  }
}

/** Forgets the session in the page after a refresh failed for good. */
export async function clearSessionLayers(): Promise<void> {
  setAccessToken(null);
  try {
    const store = await loadStore(STORE_FILE);
    for (const key of ["accessToken", "refreshToken", "expiry"]) await store.delete(key);
    await store.save();
  } catch (error) {
    console.error("❌ Failed to clear the store file:", errorText(error));
  }
  removeKeys(KEYS.token, KEYS.tokenExpiresAt, KEYS.authData);
}
